"""Recorded whole visits: fixed installations, seeds, dates and key scripts, run on a
pseudo-terminal, with every byte the program writes and every data file it leaves.

A key goes to the program only while it is blocked waiting for one (seen in /proc), so
the recording does not depend on the machine's speed: at a MORE prompt the key is a
blank, at any other key wait it is the next key of the script. The installation's root
directory is replaced by "@ROOT@" in what is kept, so a recording made in one place
compares with one made in another.

    record_all(drevmoor, out_dir)          writes out_dir/<scenario>/<n>-<run>/...
    compare(recorded_dir, golden_dir)      the differences, as a list of texts
    drive(run, keys, stop=None)            answers one run's key waits until it ends (or stop holds)
"""

import os
import shutil
import tempfile
import time

import harness
import make_sample_host as sample

FAKETIME = "2007-11-30 14:05:09"  # frozen: the report file's time never moves
MORE = "<MORE>"
MODULE_FILES = ["DREVMOOR.DAT", "DREVPLAY.DAT", "DREVBACK.DAT", "DREVTIME.DAT", "DREV-USE.TXT"]
VARN_FILES = ["PLAYER.DAT", "INFO.1", "LOGNOW.TXT"]
POLL_SYSCALLS = {"7", "271", "73"}  # poll and ppoll (x86-64), ppoll (arm64)


class Run_Spec:
    def __init__(self, name, keys="", seed=1, argv=None, fairy=None):
        self.name = name
        self.keys = keys      # one key for each wait that is not a MORE prompt
        self.seed = seed
        self.argv = argv      # None: door mode on node 1
        self.fairy = fairy    # None: INFO.1 as the program left it


class Scenario:
    def __init__(self, name, runs, record=0, fairy=False, port=0, **install):
        self.name = name
        self.runs = runs
        self.record = record
        self.fairy = fairy
        self.port = port
        self.install = install


SCENARIOS = [
    # The sysop plays: every wish, both fights many times, the quota, the stats pages, the
    # reports, key 8, both departure questions; then the other ways home, the reaper for a
    # fairy asked for while one is carried and for a second fairy, the fast exit and the
    # REPORT command.
    Scenario("tour", sysop_varn_name="Aldric", max_visits=10, runs=[
        Run_Spec("castle", seed=1, keys="E1G1W1F1C1D1" "45454545" "23" "86" "yy"),
        Run_Spec("walk", seed=2, keys="W" "yn"),
        Run_Spec("stats-left-path", seed=3, keys="VL" "L" "ny"),
        Run_Spec("right-path", seed=4, keys="QR" "nn"),
        Run_Spec("carried-fairy", seed=5, fairy=True, keys="E1S1K1A"),
        Run_Spec("fairy-twice", seed=6, fairy=False, keys="E1A1A"),
        Run_Spec("run-to-town", seed=9, keys="EX"),
        Run_Spec("report", argv=["REPORT"]),
    ]),
    # A remote caller at level 8 with a fairy, over the day's limit: the forest breaks the
    # neck and the fairy comes; a second visit without the fairy meets the reaper.
    Scenario("refused-remote", record=4, fairy=True, port=1, max_visits=0, runs=[
        Run_Spec("fairy-rescue", seed=3),
        Run_Spec("reaper", seed=11, fairy=False),
    ]),
    # The test board: key 8 is listed, a fairy asked for twice angers the ghost; asked for
    # again on the next visit, the reaper comes and the dead player is restored for the tests.
    Scenario("test-board", record=1, bbs_name="Castle Brenhal", max_visits=10, runs=[
        Run_Spec("adopt-and-fairy", seed=7, keys="E81A1A" "yy"),
        Run_Spec("fairy-again", seed=2, fairy=False, keys="E1A"),
    ]),
    # A level-1 player over the limit whose neck breaks: the angel comes.
    Scenario("angel", record=1, max_visits=0, runs=[
        Run_Spec("angel-rescue", seed=3),
        Run_Spec("angel-spent", seed=11),
    ]),
]


def _state_and_syscall(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()
    except OSError:
        return None, None
    return state, call[0] if call else None


def _waiting_for_key(pid):
    """True while the program sleeps in poll: with no waits scaled, only a key wait does."""
    for _ in range(2):
        state, call = _state_and_syscall(pid)
        if state != "S" or call not in POLL_SYSCALLS:
            return False
        time.sleep(0.01)
    return True


def _cursor_line(run):
    return run.screen_model.display[run.screen_model.cursor.y]


def _next_wait(run, deadline):
    """Reads until the program waits for a key (True) or has ended (False)."""
    while time.monotonic() < deadline:
        if not run._pump(0.02):
            return False
        if _waiting_for_key(run.program_pid):
            while True:  # what it wrote before it began to wait
                before = len(run.raw)
                if not run._pump(0.02) or len(run.raw) == before:
                    return True
    raise AssertionError("the program neither waits nor ends; screen:\n" + run.text())


def environment(seed):
    """The settings of every recorded run; the frozen date comes with harness.Run."""
    return {"DREV_SEED": str(seed), "DREV_CHARSET": "cp437", "DREV_AUTHOR": "", "DREV_DEV_DIRS": ""}


def drive(run, keys, timeout=60, stop=None):
    """Answers the program's key waits until it ends: a blank at a MORE prompt, else the next
    key of the script (blanks once it is done). Gives the keys it was never asked for.
    stop(at_more), if given, is asked at each key wait (at_more: the wait is a MORE prompt);
    once it holds, drive returns at that wait without a key."""
    deadline = time.monotonic() + timeout
    pending = list(keys)
    blanks = 0
    while _next_wait(run, deadline):
        at_more = MORE in _cursor_line(run)
        if stop is not None and stop(at_more):
            break
        if at_more:
            key = " "
        elif pending:
            key = pending.pop(0)
        else:
            # The script is done; a wait that is no MORE prompt gets blanks for a while.
            blanks += 1
            if blanks > 50:
                run.child.terminate(force=True)
                raise AssertionError("the program still waits after the key script; screen:\n" + run.text())
            key = " "
        try:
            run.send(key)
        except OSError:
            break  # it ended between the look and the key
    return pending


def run_once(argv, seed, keys, timeout=60):
    """The bytes the program wrote and its exit code, keys given at its key waits."""
    run = harness.Run(argv, env=environment(seed), faketime=FAKETIME)
    pending = drive(run, keys, timeout)
    if pending:
        raise AssertionError("the program ended with keys left: %r" % "".join(pending))
    return run.raw, run.wait_exit(timeout)


def _rooted(data, root):
    """The bytes with the installation's root, as given and upper-cased, replaced by @ROOT@."""
    for form in (root, root.upper()):
        data = data.replace(form.encode(), b"@ROOT@")
    return data


def _kept(path, root):
    with open(path, "rb") as f:
        return _rooted(f.read(), root)


def record_scenario(scenario, drevmoor, out_dir, work_dir):
    root = os.path.join(work_dir, scenario.name)
    inst = sample.build(root, drevmoor=drevmoor, **scenario.install)
    root = os.path.realpath(root)
    sample.write_info(inst.varn, node=1, record=scenario.record, fairy=scenario.fairy, port=scenario.port)
    for number, run in enumerate(scenario.runs, 1):
        if run.fairy is not None:
            lines = sample.read_info(inst.varn, 1)
            lines[3] = "FAIRY " + ("YES" if run.fairy else "NO")
            sample.write_dos_lines(os.path.join(inst.varn, "INFO.1"), lines)
        argv = [inst.drevmoor] + (run.argv if run.argv else inst.door_argv(node=1)[1:])
        raw, code = run_once(argv, run.seed, run.keys)
        target = os.path.join(out_dir, scenario.name, "%d-%s" % (number, run.name))
        os.makedirs(target)
        with open(os.path.join(target, "output.bin"), "wb") as f:
            f.write(_rooted(raw, root))
        with open(os.path.join(target, "exit-code"), "w") as f:
            f.write("%d\n" % code)
        for directory, names in ((inst.module, MODULE_FILES), (inst.varn, VARN_FILES)):
            for name in names:
                path = os.path.join(directory, name)
                if os.path.exists(path):
                    with open(os.path.join(target, name), "wb") as f:
                        f.write(_kept(path, root))


def record_all(drevmoor, out_dir):
    """Records every scenario into out_dir (which must not exist yet)."""
    os.makedirs(out_dir)
    work = tempfile.mkdtemp(prefix="drev-golden-")
    try:
        for scenario in SCENARIOS:
            record_scenario(scenario, drevmoor, out_dir, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _files_under(directory):
    found = set()
    for base, _, names in os.walk(directory):
        for name in names:
            found.add(os.path.relpath(os.path.join(base, name), directory))
    return found


def compare(recorded, golden):
    """Every file that differs between two recordings, with the first differing byte."""
    differences = []
    left, right = _files_under(recorded), _files_under(golden)
    for name in sorted(left ^ right):
        differences.append("%s: only in %s" % (name, recorded if name in left else golden))
    for name in sorted(left & right):
        with open(os.path.join(recorded, name), "rb") as f:
            a = f.read()
        with open(os.path.join(golden, name), "rb") as f:
            b = f.read()
        if a != b:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            differences.append("%s: differs at byte %d (%d and %d bytes): %r / %r" %
                               (name, at, len(a), len(b), a[max(0, at - 40):at + 40], b[max(0, at - 40):at + 40]))
    return differences
