"""What a board's files must show however its nodes ended (killed, out of disk, hung up):
the checks of the kill sweep and of the node torture, each giving a list of problems.

    mark_unowned(varn_dir)               fills every byte of PLAYER.DAT the module does not own
                                         with a pattern; gives the file's bytes
    player_dat_problems(varn_dir, before, visitors)
    igm_problems(module_dir, bounds)     DREVPLAY.DAT (and DREVBACK.DAT): whole records, one a
                                         player, none for nobody, visit counts within bounds
    news_problems(varn_dir)              LOGNOW.TXT: the header, then whole entries only
    leftovers(*dirs)                     lock files and temporaries still lying about
    file_calls(log)                      the calls of the file layer's call log (DREV_FAULT_LOG):
                                         (number, milliseconds, kind, path, outcome) each
    lock_events(log)                     (milliseconds, lock, event) of each lock found taken,
                                         taken, given back or broken, from the file layer's call
                                         log (DREV_FAULT_LOG)
    lock_waits(log)                      (lock, milliseconds) of each lock taken, from that log
    file_problems(inst, player_dat, visitors, bounds)
                                         all the checks of the files
    board_problems(inst, player_dat, visitors, bounds, log)
                                         those, after a last visit whose call log is log; also
                                         gives that visit's longest lock wait and its lock
"""

import errno
import os
import re
import struct

import make_sample_host as sample

RULE = ("     `@-`2=`@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=     "
        "`@-`2=`@-`2=`@-`2=")
MOST_WAIT_MS = 3500  # a lock waited for past the stale time (about 3 s) once, and no more
TEMPORARY = re.compile(r"^\..+\.\d+\.\d+\.tmp$")
CALL = re.compile(r"^(\d+) (\d+) (\S+) (.*) (\S+)$")  # number, milliseconds, kind, path, outcome
UNNAMED = re.compile(r"^(.*/#\d+) \(deleted\)$")  # a file made without a name, as the log names it


def _owned_offsets():
    owned = set()
    for offset, kind, capacity in sample.PLAYER_FIELDS.values():
        width = capacity + 1 if kind == "text" else struct.calcsize(sample.FORMATS[kind])
        owned.update(range(offset, offset + width))
    return owned


OWNED = _owned_offsets()
UNOWNED = [i for i in range(sample.PLAYER_SIZE) if i not in OWNED]


def _pattern(record, offset):
    return (record * 31 + offset * 7 + 0x5A) & 0xFF


def mark_unowned(varn_dir):
    path = os.path.join(varn_dir, "PLAYER.DAT")
    with open(path, "rb") as f:
        data = bytearray(f.read())
    for record in range(len(data) // sample.PLAYER_SIZE):
        for offset in UNOWNED:
            data[record * sample.PLAYER_SIZE + offset] = _pattern(record, offset)
    with open(path, "wb") as f:
        f.write(data)
    return bytes(data)


def player_dat_problems(varn_dir, before, visitors):
    """The pattern intact everywhere, the records of players who never visited intact whole,
    and no byte added or lost. visitors: the record numbers that may have changed."""
    with open(os.path.join(varn_dir, "PLAYER.DAT"), "rb") as f:
        after = f.read()
    if len(after) != len(before):
        return ["PLAYER.DAT is %d bytes, was %d" % (len(after), len(before))]
    problems = []
    size = sample.PLAYER_SIZE
    for record in range(len(before) // size):
        a, b = after[record * size:(record + 1) * size], before[record * size:(record + 1) * size]
        if record not in visitors:
            if a != b:
                problems.append("PLAYER.DAT record %d changed though its player never visited" % record)
            continue
        changed = [i for i in UNOWNED if a[i] != b[i]]
        if changed:
            problems.append("PLAYER.DAT record %d: bytes %s not the module's changed" % (record, changed[:8]))
    return problems


def igm_problems(module_dir, bounds, name="DREVPLAY.DAT", known=None):
    """bounds: real name -> (fewest, most) visits counted today; a name the module may not have
    (fewest 0) may be missing. known: the real names that may appear (defaults to bounds)."""
    path = os.path.join(module_dir, name)
    if not os.path.exists(path):
        return ["%s is missing" % name]
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if len(data) % sample.IGM_SIZE:
        problems.append("%s ends in a torn record (%d bytes)" % (name, len(data)))
    records = sample.read_igm_players(module_dir, name)
    names = [r["Real_Name"] for r in records]
    known = set(bounds if known is None else known)
    for r in records:
        if not r["Real_Name"]:
            problems.append("%s holds a record for nobody" % name)
        elif r["Real_Name"] not in known:
            problems.append("%s holds a record of %r, who did not visit today" % (name, r["Real_Name"]))
    for real in set(names):
        if names.count(real) > 1:
            problems.append("%s holds %d records of %r" % (name, names.count(real), real))
    for real, (fewest, most) in bounds.items():
        found = [r for r in records if r["Real_Name"] == real]
        visits = found[0]["Visits_Today"] if found else 0
        if not fewest <= visits <= most:
            problems.append("%s: %r counted %d visits, expected %d to %d" % (name, real, visits, fewest, most))
    return problems


def news_problems(varn_dir):
    path = os.path.join(varn_dir, "LOGNOW.TXT")
    if not os.path.exists(path):
        return ["LOGNOW.TXT is missing"]
    with open(path, "rb") as f:
        data = f.read().decode("cp437")
    if data and not data.endswith("\r\n"):
        return ["LOGNOW.TXT ends inside a line: %r" % data[-60:]]
    lines = data.split("\r\n")[:-1]
    if lines[:2] != sample.news_header():
        return ["LOGNOW.TXT starts with %r" % lines[:2]]
    problems = []
    entry = []
    for line in lines[2:]:
        entry.append(line)
        if line == RULE:
            if entry[0] != " " or not 4 <= len(entry) <= 7 or RULE in entry[:-1]:
                problems.append("LOGNOW.TXT holds a torn entry: %r" % entry)
            entry = []
    if entry:
        problems.append("LOGNOW.TXT ends inside an entry: %r" % entry)
    return problems


def leftovers(*dirs):
    found = []
    for directory in dirs:
        for name in os.listdir(directory):
            if name.upper().endswith((".DAX", ".TXX", ".CFX")) or TEMPORARY.match(name):
                found.append(os.path.join(directory, name))
    return found


def file_calls(log):
    """The file-changing calls of a run's call log, in order: (number, milliseconds, kind, path,
    outcome: "0", an errno or "killed"); none when there is no log."""
    calls = []
    if not os.path.exists(log):
        return calls
    with open(log) as f:
        for line in f:
            found = CALL.match(line.rstrip("\n"))
            if found:
                number, ms, kind, path, outcome = found.groups()
                calls.append((int(number), int(ms), kind, path, outcome))
    return calls


FOUND_TAKEN, TAKEN, GIVEN_BACK, BROKEN = "found taken", "taken", "given back", "broken"


def lock_events(log):
    """What the run did with each lock file, in order: (milliseconds, lock, event). A lock is
    found taken when making it finds it there (EEXIST); taken when it is made (created, or a
    finished file linked into place) or taken in place from a holder that gave it back (its note
    written while the run did not hold it); given back when the run that holds it deletes it or
    marks it given back (writes to it); broken when the run deletes it without holding it.
    A lock file made unnamed and then linked keeps the unnamed file's path in the log ("#inode
    (deleted)"): its writes are the note before the link, and the mark when it is given back."""
    events = []
    held = {}  # lock -> "fresh" (created: its note follows) or "held"
    names = {}  # an unnamed file ("directory/#inode") -> the lock name its link gave it
    note = None  # the unnamed file whose note was written last
    for _, ms, kind, path, outcome in file_calls(log):
        unnamed = UNNAMED.match(path)
        if unnamed:
            key = unnamed.group(1)
            if kind == "write" and names.get(key) in held:
                path = names[key]
            else:
                names.pop(key, None)
                note = key
                continue
        if not path.upper().endswith("X") or kind not in ("create", "link", "write", "unlink"):
            continue
        if kind in ("create", "link"):
            if outcome == "0":
                held[path] = "fresh" if kind == "create" else "held"
                if kind == "link" and note is not None:
                    names[note] = path
                events.append((ms, path, TAKEN))
            elif outcome == str(errno.EEXIST) and path not in held:
                events.append((ms, path, FOUND_TAKEN))
        elif outcome != "0":
            continue
        elif kind == "write" and held.get(path) == "fresh":
            held[path] = "held"
        elif kind == "write" and path not in held:
            held[path] = "held"
            events.append((ms, path, TAKEN))
        else:
            events.append((ms, path, GIVEN_BACK if held.pop(path, None) else BROKEN))
    return events


def lock_waits(log):
    """Each lock taken in the run and how long it took: from the first attempt to make the lock
    file that found it there to the take (0 for a take that never found it there)."""
    waits = []
    waiting = {}
    for ms, path, event in lock_events(log):
        if event == FOUND_TAKEN:
            waiting.setdefault(path, ms)
        elif event == TAKEN:
            waits.append((path, ms - waiting.pop(path, ms)))
    return waits


def file_problems(inst, player_dat, visitors, bounds):
    """Everything wrong with a board's files (inst: a make_sample_host.Sample): DREVPLAY.DAT
    within bounds, DREVBACK.DAT whole and of the same players, PLAYER.DAT (visitors: the records
    that may have changed), the news, and what was left behind."""
    found = igm_problems(inst.module, bounds)
    found += igm_problems(inst.module, {}, "DREVBACK.DAT", known=bounds)
    found += player_dat_problems(inst.varn, player_dat, visitors)
    found += news_problems(inst.varn)
    found += ["left behind: " + p for p in leftovers(inst.module, inst.varn)]
    return found


def board_problems(inst, player_dat, visitors, bounds, log):
    """file_problems after a last visit whose call log is log, and that visit's lock waits.
    Gives the problems and the longest wait (milliseconds, lock)."""
    found = file_problems(inst, player_dat, visitors, bounds)
    waits = lock_waits(log)
    lock, longest = max(waits, key=lambda w: w[1]) if waits else ("", 0)
    if longest >= MOST_WAIT_MS:
        found.append("the last visit waited %d ms for %s" % (longest, lock))
    return found, (longest, os.path.basename(lock))
