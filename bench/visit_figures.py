"""Whole-process figures of drevmoor: one scripted local visit on a pseudo-terminal (the
credits, the ghost's gold wish, the ogre, the vampire, both stats pages and the departure),
with plain waits scaled away and a fixed seed, in a fresh copy of a sample installation whose
DREVPLAY.DAT holds 1 or 255 records of today (the visitor's the last).

Each measure comes with its floor, taken the same way in the same run:
    cpu_per_visit      CPU of the program (wait4), floor /bin/true
    syscalls_per_visit strace -f -c total, floor /bin/true under strace
    write_calls        writes to the caller (strace), floor the key waits plus the last
    peak_memory        ru_maxrss through /usr/bin/time, floor /bin/true the same way
    start_up           spawn to the first byte the caller receives, floor a bare
                       process's spawn to exit
"""

import datetime
import os
import pty
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))
import make_sample_host as sample  # noqa: E402

ANSI = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[78]")
MORE = "<MORE>"
ENTRANCE = "{EWVLQ}"
CASTLE = "[1,2,3,4,5,6,8,Q,X]"
# What the caller does, prompt by prompt; every MORE prompt on the way is answered with a blank.
PLAN = [(ENTRANCE, b"E"), (CASTLE, b"1"), ("What is your request?", b"G"), (CASTLE, b"4"),
        (CASTLE, b"5"), (CASTLE, b"2"), (CASTLE, b"6")]
STEP_TIMEOUT = 120  # seconds without the awaited text before the visit counts as broken
VISIT_ENV = {"DREV_DELAY_SCALE": "0", "DREV_SEED": "1", "TERM": "ansi", "LANG": "C.UTF-8"}
BARE = "/bin/true"
STAT_CALLS = ("stat", "lstat", "fstat", "newfstatat", "statx", "fstatat64")


class Visit_Failed(RuntimeError):
    pass


class Installation:
    """A laid-out sample installation kept as a template; each visit gets a fresh copy.

    A settled installation is a board in use: its DREVMOOR.DAT names the copy's own
    directories as the module writes them, and the backup and the run log are there. An
    unsettled one is a copy moved from elsewhere, whose visit first rewrites DREVMOOR.DAT and
    makes the backup and the run log."""

    def __init__(self, drevmoor, records, work, settled=True):
        self.template = os.path.join(work, "template-%d" % records)
        inst = sample.build(self.template, drevmoor=drevmoor, drevedit=None)
        visitor = sample.SAMPLE_PLAYERS[0]
        others = [dict(Real_Name="Caller Number %d" % i, Varn_Name="Knight %d" % i,
                       Player_Num=i % 250 + 1, Visits_Today=1, Gold_Today=1000 * i)
                  for i in range(records - 1)]
        mine = dict(Real_Name=visitor["Real_Name"], Varn_Name=visitor["Name"], Player_Num=0, Visits_Today=0)
        sample.write_igm_players(inst.module, others + [mine])
        today = datetime.date.today()
        sample.write_day(inst.module, today.year, today.month, today.day)
        self.work = work
        self.records = records
        self.count = 0
        self.settled = {}
        if settled:
            # One visit in a copy shows the files a board in use has; the copy's own root in
            # them stands for each later copy's.
            run = visit(self)
            module = os.path.join(run["root"], "module")
            for name in ("DREVMOOR.DAT", "DMDEBUG.TXT"):
                with open(os.path.join(module, name), "rb") as f:
                    self.settled[name] = f.read().replace(run["root"].encode(), b"@ROOT@")
            with open(os.path.join(self.template, "module", "DREVPLAY.DAT"), "rb") as f:
                self.settled["DREVBACK.DAT"] = f.read()
            _remove(run["root"])

    def fresh(self):
        """A copy of the template; gives (module program, VARN directory, root to remove)."""
        self.count += 1
        root = os.path.join(self.work, "visit-%d-%d" % (self.records, self.count))
        shutil.copytree(self.template, root, symlinks=True)
        for name, data in self.settled.items():
            with open(os.path.join(root, "module", name), "wb") as f:
                f.write(data.replace(b"@ROOT@", root.encode()))
        return os.path.join(root, "module", "drevmoor"), os.path.join(root, "varn") + "/", root


def _spawn_on_pty(argv, env):
    master, slave = pty.openpty()
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, setsid=True,
                         file_actions=[(os.POSIX_SPAWN_DUP2, slave, 0), (os.POSIX_SPAWN_DUP2, slave, 1),
                                       (os.POSIX_SPAWN_DUP2, slave, 2), (os.POSIX_SPAWN_CLOSE, master)])
    os.close(slave)
    return pid, master, start


def visit(installation, wrapper=()):
    """One scripted visit, the program run under `wrapper` (e.g. strace). Gives a dict: cpu
    (seconds of the process spawned and of what it waited for), first_byte (seconds from
    spawn), keys (keys sent, each answering one key wait), bytes (sent to the caller) and
    root (the copy of the installation, for the caller to remove)."""
    program, varn, root = installation.fresh()
    env = dict(os.environ)
    env.pop("LC_ALL", None)
    env.update(VISIT_ENV)
    argv = list(wrapper) + [program, "/N1", "/G" + varn]
    if wrapper:
        argv[0] = shutil.which(argv[0]) or argv[0]
    pid, master, start = _spawn_on_pty(argv, env)
    first_byte = None
    pending = b""
    step = keys = total = 0
    try:
        while True:
            ready, _, _ = select.select([master], [], [], STEP_TIMEOUT)
            if not ready:
                raise Visit_Failed("no %r after %ds; screen ends:\n%s" % (
                    PLAN[step][0] if step < len(PLAN) else "end", STEP_TIMEOUT,
                    ANSI.sub(b"", pending).decode("cp437")[-600:]))
            try:
                data = os.read(master, 65536)
            except OSError:  # the slave side closed: the program has ended
                break
            if not data:
                break
            if first_byte is None:
                first_byte = time.perf_counter() - start
            total += len(data)
            pending += data
            text = ANSI.sub(b"", pending).decode("cp437")
            if MORE in text:
                key = b" "
            elif step < len(PLAN) and PLAN[step][0] in text:
                key = PLAN[step][1]
                step += 1
            else:
                continue
            os.write(master, key)
            keys += 1
            pending = b""
        _, status, usage = os.wait4(pid, 0)
    except BaseException:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise
    finally:
        os.close(master)
    code = os.waitstatus_to_exitcode(status)
    if code != 0 or step != len(PLAN):
        raise Visit_Failed("visit ended with code %d after %d of %d steps" % (code, step, len(PLAN)))
    return {"cpu": usage.ru_utime + usage.ru_stime, "first_byte": first_byte, "keys": keys,
            "bytes": total, "root": root}


def bare_run(argv=(BARE,)):
    """A bare process the same way: (cpu seconds, spawn-to-exit seconds)."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], list(argv), dict(os.environ))
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise Visit_Failed("%s failed" % " ".join(argv))
    return usage.ru_utime + usage.ru_stime, elapsed


def _strace_summary(path):
    """{syscall: calls} and the total from a `strace -c` table."""
    calls = {}
    total = 0
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 5 or not re.match(r"^[0-9.]+$", parts[0]):
                continue
            count = int(parts[3])
            if parts[-1] == "total":
                total = count
            else:
                calls[parts[-1]] = count
    return calls, total


def _remove(root):
    shutil.rmtree(root, ignore_errors=True)


def syscalls(installation, work):
    out = os.path.join(work, "strace-c-%d.txt" % installation.records)
    run = visit(installation, ("strace", "-f", "-c", "-o", out))
    _remove(run["root"])
    calls, total = _strace_summary(out)
    return {"total": total, "stats": sum(calls.get(n, 0) for n in STAT_CALLS),
            "top": sorted(calls.items(), key=lambda kv: -kv[1])[:6]}


def bare_syscalls(work):
    out = os.path.join(work, "strace-c-bare.txt")
    subprocess.run(["strace", "-f", "-c", "-o", out, BARE], check=True)
    return _strace_summary(out)[1]


def write_calls(installation, work):
    """Writes to the caller, bytes sent, key waits (polls of the caller's line that may
    wait) and plain waits that really slept, from a trace of one visit."""
    out = os.path.join(work, "strace-w-%d.txt" % installation.records)
    run = visit(installation, ("strace", "-f", "-qq", "-s", "0", "-o", out,
                               "-e", "trace=write,poll,ppoll,nanosleep,clock_nanosleep"))
    _remove(run["root"])
    writes = written = polls = sleeps = 0
    with open(out) as f:
        for line in f:
            body = re.sub(r"^\d+\s+", "", line.strip())
            if body.startswith("write(1,"):
                writes += 1
                m = re.search(r"=\s*(\d+)$", body)
                written += int(m.group(1)) if m else 0
            elif body.startswith(("poll(", "ppoll(")):
                # The caller's line is in every poll set; a time-out of 0 only looks.
                m = re.search(r"\],\s*\d+,\s*(-?\d+)\)", body)
                if m is None or m.group(1) != "0":
                    polls += 1
            elif body.startswith(("nanosleep(", "clock_nanosleep(")):
                sleeps += 1
    return {"writes": writes, "bytes": written, "key_waits": run["keys"], "line_polls": polls,
            "plain_waits": sleeps}


def _read_kib(path):
    with open(path) as f:
        return int(f.read().split()[-1])


def measure(drevmoor, work, repetitions, trace_repetitions):
    """Every whole-process figure; gives a dict of medians and the raw samples."""
    installs = {n: Installation(drevmoor, n, work) for n in (1, 255)}
    cpu = {1: [], 255: []}
    first = []
    bare_cpu, bare_elapsed = [], []
    # Interleaved rounds, so that a busy moment of the machine falls on floor and figure alike.
    for _ in range(repetitions):
        c, e = bare_run()
        bare_cpu.append(c)
        bare_elapsed.append(e)
        for n in (1, 255):
            run = visit(installs[n])
            _remove(run["root"])
            cpu[n].append(run["cpu"])
            if n == 1:
                first.append(run["first_byte"])

    memory, bare_memory = [], []
    for _ in range(trace_repetitions):
        out = os.path.join(work, "time-visit.txt")
        run = visit(installs[1], ("/usr/bin/time", "-f", "%M", "-o", out))
        _remove(run["root"])
        memory.append(_read_kib(out))
        out = os.path.join(work, "time-bare.txt")
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out, BARE], check=True)
        bare_memory.append(_read_kib(out))

    med = statistics.median
    return {
        "repetitions": repetitions,
        "cpu_ms": {n: med(cpu[n]) * 1e3 for n in cpu},
        "bare_cpu_ms": med(bare_cpu) * 1e3,
        "first_byte_ms": med(first) * 1e3,
        "bare_elapsed_ms": med(bare_elapsed) * 1e3,
        "peak_kib": med(memory),
        "bare_peak_kib": med(bare_memory),
        "syscalls": {n: syscalls(installs[n], work) for n in (1, 255)},
        "syscalls_moved": syscalls(Installation(drevmoor, 1, work, settled=False), work),
        "bare_syscalls": bare_syscalls(work),
        "write_calls": write_calls(installs[1], work),
        "samples": {"cpu_ms_1": [x * 1e3 for x in cpu[1]], "cpu_ms_255": [x * 1e3 for x in cpu[255]],
                    "bare_cpu_ms": [x * 1e3 for x in bare_cpu]},
    }


if __name__ == "__main__":
    import json
    work = tempfile.mkdtemp(prefix="drev-visit-")
    try:
        print(json.dumps(measure(sys.argv[1], work, 3, 1), indent=1))
    finally:
        shutil.rmtree(work, ignore_errors=True)
