"""Whole-process figures of drevmoor, in a fresh copy of a sample installation whose
DREVPLAY.DAT holds 1 or 255 records of today (the visitor's the last), on a pseudo-terminal,
with a fixed seed. Two scripted local visits, plain waits scaled away:

    basic   the credits, the ghost's gold wish, the ogre, the vampire, both pages of the
            stats screen and the departure
    fuller  the same with both of the ghost's reward wishes (gold, then experience) and the
            usage reports page after the stats screen

and the start of a visit cut off at the first byte the caller receives, for a local caller
(INFO.1's port 0) and a remote one (port 1), with real plain waits and with waits scaled
to 0. Every figure comes with its floor, taken the same way:

    cpu        CPU of the program (wait4), floor /bin/true started the same way
    first byte spawn to the first byte the caller receives, floor /bin/true's spawn to exit
    syscalls   strace -f -c total, floor /bin/true under strace
    writes     writes to the caller (strace), floor the key waits, the plain waits that
               slept and two
    instructions  user-space instructions (callgrind's count of all the process runs, the
               dynamic loader and the C library included), floor /bin/true the same way
    memory     ru_maxrss through /usr/bin/time, floor a bare process that sets raw mode on its
               pseudo-terminal and waits there for a key (bench/bare_wait.cpp), the same way
               (in rounds)

Visit_Rounds.round() gives one round of the timed figures: each one after a run of
/bin/true, in an order that turns from round to round, so that a busy moment of the machine
falls on a figure and its floor alike; the round's floor is the median of its runs of
/bin/true. traced() gives the counted figures, which do not depend on the machine's speed.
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
REQUEST = "What is your request?"
# What the caller does, prompt by prompt; every MORE prompt on the way is answered with a blank.
PLANS = {
    "basic": [(ENTRANCE, b"E"), (CASTLE, b"1"), (REQUEST, b"G"), (CASTLE, b"4"), (CASTLE, b"5"),
              (CASTLE, b"2"), (CASTLE, b"6")],
    "fuller": [(ENTRANCE, b"E"), (CASTLE, b"1"), (REQUEST, b"G"), (CASTLE, b"1"), (REQUEST, b"W"),
               (CASTLE, b"4"), (CASTLE, b"5"), (CASTLE, b"2"), (CASTLE, b"3"), (CASTLE, b"6")],
}
RECORDS = (1, 255)
CALLERS = {"local": 0, "remote": 1}  # INFO.1's port
WAITS = {"real waits": None, "waits scaled to 0": "0"}  # DREV_DELAY_SCALE; None: unset
STEP_TIMEOUT = 120  # seconds without the awaited text before the visit counts as broken
VISIT_ENV = {"DREV_DELAY_SCALE": "0", "DREV_SEED": "1", "TERM": "ansi", "LANG": "C.UTF-8"}
BARE = "/bin/true"
STAT_CALLS = ("stat", "lstat", "fstat", "newfstatat", "statx", "fstatat64")


class Visit_Failed(RuntimeError):
    pass


class Installation:
    """A laid-out sample installation kept as a template; each visit gets a fresh copy.

    A settled installation is a board in use: its DREVMOOR.DAT names the copy's own
    directories as the module writes them, and the backup, the usage report and the run log
    are there. An unsettled one is a copy moved from elsewhere, whose visit first rewrites
    DREVMOOR.DAT and makes the backup and the run log."""

    def __init__(self, drevmoor, records, work, settled=True):
        self.template = os.path.join(work, "template-%d%s" % (records, "" if settled else "-moved"))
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
            run = visit(self, "basic")
            module = os.path.join(run["root"], "module")
            for name in ("DREVMOOR.DAT", "DMDEBUG.TXT", "DREV-USE.TXT"):
                with open(os.path.join(module, name), "rb") as f:
                    self.settled[name] = f.read().replace(run["root"].encode(), b"@ROOT@")
            with open(os.path.join(self.template, "module", "DREVPLAY.DAT"), "rb") as f:
                self.settled["DREVBACK.DAT"] = f.read()
            _remove(run["root"])

    def fresh(self, port=0):
        """A copy of the template, INFO.1 naming the given port; gives (module program, VARN
        directory, root to remove)."""
        self.count += 1
        root = os.path.join(self.work, "visit-%d-%d" % (self.records, self.count))
        shutil.copytree(self.template, root, symlinks=True)
        for name, data in self.settled.items():
            with open(os.path.join(root, "module", name), "wb") as f:
                f.write(data.replace(b"@ROOT@", root.encode()))
        varn = os.path.join(root, "varn")
        if port:
            sample.write_info(varn, node=1, record=0, port=port)
        return os.path.join(root, "module", "drevmoor"), varn + "/", root


def _environment(scale="0"):
    env = dict(os.environ)
    env.pop("LC_ALL", None)
    env.update(VISIT_ENV)
    if scale is None:
        env.pop("DREV_DELAY_SCALE")
    else:
        env["DREV_DELAY_SCALE"] = scale
    return env


def _spawn_on_pty(argv, env):
    master, slave = pty.openpty()
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, setsid=True,
                         file_actions=[(os.POSIX_SPAWN_DUP2, slave, 0), (os.POSIX_SPAWN_DUP2, slave, 1),
                                       (os.POSIX_SPAWN_DUP2, slave, 2), (os.POSIX_SPAWN_CLOSE, master)])
    os.close(slave)
    return pid, master, start


def _driven(pid, master, drive):
    """Runs drive(), which talks to the program over the pseudo-terminal's master side, then
    waits for the program's end; the program is killed when drive fails. Gives wait4's status
    and resource usage."""
    try:
        drive()
        _, status, usage = os.wait4(pid, 0)
    except BaseException:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise
    finally:
        os.close(master)
    return status, usage


def visit(installation, plan, wrapper=(), scale="0"):
    """One scripted visit (a name of PLANS), the program run under `wrapper` (e.g. strace),
    plain waits scaled by `scale`. Gives a dict: cpu (seconds of the process spawned and of
    what it waited for), keys (keys sent, each answering one key wait), bytes (sent to the
    caller) and root (the copy of the installation, for the caller to remove)."""
    steps = PLANS[plan]
    program, varn, root = installation.fresh()
    argv = list(wrapper) + [program, "/N1", "/G" + varn]
    if wrapper:
        argv[0] = shutil.which(argv[0]) or argv[0]
    pid, master, start = _spawn_on_pty(argv, _environment(scale))
    step = keys = total = 0

    def drive():
        nonlocal step, keys, total
        pending = b""
        while True:
            ready, _, _ = select.select([master], [], [], STEP_TIMEOUT)
            if not ready:
                raise Visit_Failed("no %r after %ds; screen ends:\n%s" % (
                    steps[step][0] if step < len(steps) else "end", STEP_TIMEOUT,
                    ANSI.sub(b"", pending).decode("cp437")[-600:]))
            try:
                data = os.read(master, 65536)
            except OSError:  # the slave side closed: the program has ended
                break
            if not data:
                break
            total += len(data)
            pending += data
            text = ANSI.sub(b"", pending).decode("cp437")
            if MORE in text:
                key = b" "
            elif step < len(steps) and steps[step][0] in text:
                key = steps[step][1]
                step += 1
            else:
                continue
            os.write(master, key)
            keys += 1
            pending = b""

    status, usage = _driven(pid, master, drive)
    code = os.waitstatus_to_exitcode(status)
    if code != 0 or step != len(steps):
        raise Visit_Failed("%s visit ended with code %d after %d of %d steps" % (plan, code, step, len(steps)))
    return {"cpu": usage.ru_utime + usage.ru_stime, "keys": keys, "bytes": total, "root": root}


def first_byte(installation, caller, waits):
    """Seconds from the spawn of a visit to the first byte its caller receives (a name of
    CALLERS and one of WAITS); the program is killed then."""
    program, varn, root = installation.fresh(CALLERS[caller])
    pid, master, start = _spawn_on_pty([program, "/N1", "/G" + varn], _environment(WAITS[waits]))
    try:
        ready, _, _ = select.select([master], [], [], STEP_TIMEOUT)
        elapsed = time.perf_counter() - start
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)
        _remove(root)
    if not ready:
        raise Visit_Failed("no byte from a %s caller's visit (%s) in %ds" % (caller, waits, STEP_TIMEOUT))
    return elapsed


def bare_run():
    """/bin/true started as a visit is (on a pseudo-terminal of its own): (cpu seconds,
    spawn-to-exit seconds)."""
    pid, master, start = _spawn_on_pty([BARE], _environment())
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(master)
    if os.waitstatus_to_exitcode(status) != 0:
        raise Visit_Failed("%s failed" % BARE)
    return usage.ru_utime + usage.ru_stime, elapsed


MEMORY_DISK = "/dev/shm"


def _remove(root):
    shutil.rmtree(root, ignore_errors=True)


class Visit_Rounds:
    """The installations of the timed figures, and one round of them at a time."""

    def __init__(self, drevmoor, work):
        self.installs = {n: Installation(drevmoor, n, work) for n in RECORDS}
        self.items = [("cpu", plan, n) for plan in PLANS for n in RECORDS]
        # The same visit on a board in memory (tmpfs), where a file's making costs the kernel
        # little: the difference is the disk's file system, not the program.
        self.memory_work = tempfile.mkdtemp(prefix="drev-visit-", dir=MEMORY_DISK) if os.path.isdir(MEMORY_DISK) else None
        if self.memory_work:
            self.installs["memory"] = Installation(drevmoor, 1, self.memory_work)
            self.items.append(("cpu_memory", "basic", "memory"))
        self.items += [("first_byte", caller, waits) for caller in CALLERS for waits in WAITS]

    def round(self, index):
        """{figure: value} of one round: "cpu_ms/PLAN/RECORDS", "first_byte_ms/CALLER/WAITS",
        and the floors "bare_cpu_ms" and "bare_elapsed_ms"."""
        turn = index % len(self.items)
        figures = {}
        bare_cpu, bare_elapsed = [], []

        def bare():
            cpu, elapsed = bare_run()
            bare_cpu.append(cpu * 1e3)
            bare_elapsed.append(elapsed * 1e3)

        for kind, a, b in self.items[turn:] + self.items[:turn]:
            bare()
            if kind == "cpu":
                run = visit(self.installs[b], a)
                _remove(run["root"])
                figures["cpu_ms/%s/%d" % (a, b)] = run["cpu"] * 1e3
            elif kind == "cpu_memory":
                run = visit(self.installs[b], a)
                _remove(run["root"])
                figures["cpu_memory_ms/%s/1" % a] = run["cpu"] * 1e3
            else:
                figures["first_byte_ms/%s/%s" % (a, b)] = first_byte(self.installs[1], a, b) * 1e3
        bare()
        figures["bare_cpu_ms"] = statistics.median(bare_cpu)
        figures["bare_elapsed_ms"] = statistics.median(bare_elapsed)
        return {k: round(v, 4) for k, v in figures.items()}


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


def strace_count(argv, out):
    """{syscall: calls} and the total of a command run under strace -f -c."""
    subprocess.run(["strace", "-f", "-c", "-o", out] + list(argv), check=True)
    return _strace_summary(out)


def syscalls(installation, plan, work):
    out = os.path.join(work, "strace-c-%s-%d.txt" % (plan, installation.records))
    run = visit(installation, plan, ("strace", "-f", "-c", "-o", out))
    _remove(run["root"])
    calls, total = _strace_summary(out)
    return {"total": total, "stats": sum(calls.get(n, 0) for n in STAT_CALLS),
            "top": sorted(calls.items(), key=lambda kv: -kv[1])[:10]}


def write_calls(installation, plan, work, scale="0"):
    """Writes to the caller, bytes sent, key waits (polls of the caller's line that may
    wait) and plain waits that really slept, from a trace of one visit."""
    out = os.path.join(work, "strace-w-%s-%d.txt" % (plan, installation.records))
    run = visit(installation, plan, ("strace", "-f", "-qq", "-s", "0", "-o", out,
                                     "-e", "trace=write,poll,ppoll,nanosleep,clock_nanosleep"), scale)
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


def _callgrind_total(path):
    with open(path) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise Visit_Failed("callgrind wrote no total to %s" % path)


CALLGRIND = ("valgrind", "--tool=callgrind", "-q")


def instructions(installation, plan, work):
    """User-space instructions of one visit, as callgrind counts them."""
    out = os.path.join(work, "callgrind-%s-%d.out" % (plan, installation.records))
    run = visit(installation, plan, CALLGRIND + ("--callgrind-out-file=" + out,))
    _remove(run["root"])
    return _callgrind_total(out)


def bare_instructions(work):
    out = os.path.join(work, "callgrind-bare.out")
    subprocess.run(list(CALLGRIND) + ["--callgrind-out-file=" + out, BARE], check=True)
    return _callgrind_total(out)


def bare_wait_peak_kib(program, result):
    """Peak memory (KiB) of the bare process that waits on its terminal, started as a visit is and
    measured the same way; the key goes once it has said that it waits."""
    pid, master, start = _spawn_on_pty(["/usr/bin/time", "-f", "%M", "-o", result, program], _environment())

    def drive():
        ready, _, _ = select.select([master], [], [], STEP_TIMEOUT)
        if not ready:
            raise Visit_Failed("%s never waited for its key" % program)
        os.read(master, 16)
        os.write(master, b" ")

    status, _ = _driven(pid, master, drive)
    if os.waitstatus_to_exitcode(status) != 0:
        raise Visit_Failed("%s ended with code %d" % (program, os.waitstatus_to_exitcode(status)))
    return _read_kib(result)


def _read_kib(path):
    with open(path) as f:
        return int(f.read().split()[-1])


def _median_run(runs, key):
    """The run whose `key` is the median (the lower one of an even count)."""
    ordered = sorted(runs, key=key)
    return ordered[(len(ordered) - 1) // 2]


# The counted visits: (name, plan, records, plain-wait scale).
TRACED = [("basic/1", "basic", 1, "0"), ("basic/255", "basic", 255, "0"), ("fuller/1", "fuller", 1, "0"),
          ("fuller/255", "fuller", 255, "0"), ("basic/1/waits 1:100", "basic", 1, "0.01")]


# The visits whose user-space instructions are counted: (name, plan, records).
COUNTED = [("basic/1", "basic", 1), ("fuller/1", "fuller", 1)]


def traced(rounds, drevmoor, bare_wait, work, repetitions, memory_rounds):
    """The counted figures: system calls ("syscalls", by name of TRACED, and "syscalls_moved"
    of a moved copy's first visit), writes to the caller ("write_calls", by name) and user-space
    instructions ("instructions", by name of COUNTED), each the median of `repetitions` traced
    visits, with their floors; and the peak memory of a visit and of the bare process that waits
    on its terminal (the program bare_wait) in `memory_rounds` rounds ("peak_kib",
    "bare_peak_kib": lists)."""
    installs = rounds.installs
    out = {"syscalls": {}, "write_calls": {}, "instructions": {}}
    for name, plan, n, scale in TRACED:
        if scale == "0":
            out["syscalls"][name] = _median_run(
                [syscalls(installs[n], plan, work) for _ in range(repetitions)], lambda s: s["total"])
        out["write_calls"][name] = _median_run(
            [write_calls(installs[n], plan, work, scale) for _ in range(repetitions)], lambda w: w["writes"])
    out["syscalls_moved"] = syscalls(Installation(drevmoor, 1, work, settled=False), "basic", work)
    out["bare_syscalls"] = strace_count([BARE], os.path.join(work, "strace-c-bare.txt"))[1]
    for name, plan, n in COUNTED:
        out["instructions"][name] = statistics.median_low(
            [instructions(installs[n], plan, work) for _ in range(repetitions)])
    out["bare_instructions"] = bare_instructions(work)

    out["peak_kib"], out["bare_peak_kib"] = [], []
    result = os.path.join(work, "time.txt")
    for _ in range(memory_rounds):
        out["bare_peak_kib"].append(bare_wait_peak_kib(bare_wait, result))
        run = visit(installs[1], "basic", ("/usr/bin/time", "-f", "%M", "-o", result))
        _remove(run["root"])
        out["peak_kib"].append(_read_kib(result))
    return out


if __name__ == "__main__":
    import json
    work = tempfile.mkdtemp(prefix="drev-visit-")
    try:
        drevmoor, bare_wait = sys.argv[1], sys.argv[2]
        rounds = Visit_Rounds(drevmoor, work)
        print(json.dumps({"rounds": [rounds.round(i) for i in range(3)],
                          "traced": traced(rounds, drevmoor, bare_wait, work, 1, 1)}, indent=1))
    finally:
        shutil.rmtree(work, ignore_errors=True)
