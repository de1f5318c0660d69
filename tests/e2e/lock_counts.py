"""Many processes on every machine take one lock of a board on a disk (disks.py) through the
module's own Lock_File and count inside the hold (tests/support/lock_counter.cpp), then the
holds are set against each other:

    figures = run(disk, processes=4, takes=1000, hold_ms=0.5)
    figures = handed_to_a_slow_waiter(disk)
    figures.overlapping     holds that overlapped another hold of the lock (of any machine)
    figures.lost            updates lost: holds done less the counter at the end
    figures.failed          takes that ended their process with a file error
    figures.errors          what those processes said (each message once, with its count)
    figures.longest_wait_ms the longest wait of one take
    figures.holds, figures.expected   holds done, and to be done
    figures.line()          all of it in one line

The holds are timed on CLOCK_MONOTONIC, which every machine namespace of this kernel shares.
"""

import collections
import os
import re
import signal
import subprocess
import tempfile
import time

import harness

LOCK_COUNTER = os.environ.get("LOCK_COUNTER") or os.path.join(os.environ.get("DREV_BUILD") or
                                                              os.path.join(harness.SOURCE, "build"),
                                                              "tests", "lock_counter")
START_DELAY_S = 1.5  # every machine's processes are running before the first take


class Figures(collections.namedtuple("Figures", "disk what expected holds overlapping lost failed errors "
                                                "longest_wait_ms seconds ended")):
    def line(self):
        text = ("%s, %s: %d holds, %d overlapping, %d updates lost, %d takes failed, longest wait %.1f ms, "
                "%.1f s" % (self.disk, self.what, self.holds, self.overlapping, self.lost, self.failed,
                            self.longest_wait_ms, self.seconds))
        if self.errors:
            text += "; " + "; ".join("%dx %s" % (count, message) for message, count in self.errors)
        return text


def _counter_value(path):
    with open(path, "rb") as f:
        return int.from_bytes(f.read(8), "little")


def overlapping(holds):
    """How many of the holds [got, freed) overlap another one."""
    holds = sorted(holds)
    marked = [False] * len(holds)
    latest_end = None
    for i, (got, freed) in enumerate(holds):
        if latest_end is not None and got < latest_end:
            marked[i] = True  # an earlier hold still went on
        if i + 1 < len(holds) and holds[i + 1][0] < freed:
            marked[i] = True  # the next hold began before this one ended
        latest_end = freed if latest_end is None else max(latest_end, freed)
    return sum(marked)


def _read_notes(path):
    """(holds, failed takes, waits in ns) of one process's notes."""
    holds, failed, waits = [], 0, []
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return holds, failed, waits
    for line in lines:
        fields = line.split()
        if fields and fields[0] == "failed":
            failed += 1
            continue
        if fields and fields[0] == "unfreed":
            fields = fields[1:]
        if len(fields) != 3:
            continue  # a line cut off by a kill
        asked, got, freed = (int(x) for x in fields)
        holds.append((got, freed))
        waits.append(got - asked)
    return holds, failed, waits


def _message_of(line):
    """A file error's message without the process's own numbers."""
    return re.sub(r"\.\d+\.tmp\b", ".N.tmp", line.strip())


class Counting:
    """One board's counter on the disk and the runs of lock_counter that count on it."""

    def __init__(self, disk):
        self.disk = disk
        board = tempfile.mkdtemp(prefix="counter-", dir=disk.root)
        self.notes = tempfile.mkdtemp(prefix="notes-", dir=disk.base)
        self.counter = os.path.join(board, "COUNTER.DAT")
        with open(self.counter, "wb") as f:
            f.write(bytes(8))
        self.runs = []  # (process, notes prefix, processes)
        self.began = time.monotonic()

    def lock_file(self):
        return self.counter[:-1] + "X"

    def noted(self, run):
        """Whether the first process of that run has noted a take (given the lock back)."""
        try:
            return os.path.getsize(self.runs[run][1] + ".0") > 0
        except OSError:
            return False

    def start(self, machine, processes, takes, hold_ms, start_ns=0, traced=None):
        """processes on the machine, each taking the lock takes times; traced: the argv made of
        lock_counter's with a tracer in front of it."""
        prefix = os.path.join(self.notes, "run%d" % len(self.runs))
        argv = [LOCK_COUNTER, "--counter", self.counter, "--notes", prefix, "--processes", str(processes),
                "--takes", str(takes), "--hold-us", str(int(hold_ms * 1000)), "--start-ns", str(start_ns)]
        env = None
        if traced:
            argv = traced(argv)
            # A sanitizer build's leak checker cannot run under a tracer.
            env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:" + os.environ.get("ASAN_OPTIONS", ""))
        process = subprocess.Popen(machine.argv(argv), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, start_new_session=True, env=env)
        self.runs.append((process, prefix, processes))

    def figures(self, what, expected, timeout=600, counted_from=None):
        """Waits for every run (killing what still runs after timeout seconds) and sets their
        holds against each other."""
        ended, said = [], []
        deadline = time.monotonic() + timeout
        for process, _, _ in self.runs:
            try:
                out, err = process.communicate(timeout=max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                out, err = process.communicate()
                err += "lock_counter killed after %d s\n" % timeout
            ended += [int(line.split()[-1]) for line in out.splitlines() if line.startswith("process ")]
            said += [line for line in err.splitlines() if line.strip()]
        seconds = time.monotonic() - (counted_from or self.began)
        holds, failed, waits = [], 0, []
        for _, prefix, processes in self.runs:
            for index in range(processes):
                h, f, w = _read_notes("%s.%d" % (prefix, index))
                holds += h
                failed += f
                waits += w
        errors = collections.Counter(_message_of(line) for line in said)
        return Figures(self.disk.kind, what, expected, len(holds), overlapping(holds),
                       len(holds) - _counter_value(self.counter), failed,
                       sorted(errors.items(), key=lambda item: -item[1]), max(waits, default=0) / 1e6, seconds, ended)


def run(disk, processes=4, takes=1000, hold_ms=0.0, timeout=600):
    """processes on every machine of the disk, each taking the lock takes times, all from one
    moment on."""
    counting = Counting(disk)
    start_ns = time.monotonic_ns() + int(START_DELAY_S * 1e9)
    for machine in disk.machines:
        counting.start(machine, processes, takes, hold_ms, start_ns)
    what = "%d machines x %d processes x %d takes, %g ms inside the hold" % (len(disk.machines), processes, takes,
                                                                             hold_ms)
    return counting.figures(what, len(disk.machines) * processes * takes, timeout,
                            counted_from=start_ns / 1e9)


FIRST_HOLD_MS = 1000
SLOW_MS = 500
SECOND_HOLD_MS = 2 * SLOW_MS  # a taker that decided while the slowed one was at its writes still holds
COMES_AFTER_MS = 100  # after the give back: the slowed waiter has looked by then, and is at its writes


def _wait_for(condition, timeout=10):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.002)


def handed_to_a_slow_waiter(disk):
    """A node of the first machine holds the lock for FIRST_HOLD_MS while a second node of that
    machine, slowed down (each of its writes waits SLOW_MS), waits for it; COMES_AFTER_MS after
    the first one has given it back, while the slowed one is still at its writes, a node of the
    other machine comes for it. Each of the two holds it for SECOND_HOLD_MS once it has it: one
    holder at a time."""
    import machines as machine_namespaces

    first, second = disk.machines[0], disk.machines[1]

    def slow(argv):
        return machine_namespaces.strace_argv(argv, "pwrite64,write", SLOW_MS, every=True)

    slow([])  # strace can trace here, or Unavailable
    counting = Counting(disk)
    counting.start(first, 1, 1, FIRST_HOLD_MS)
    _wait_for(lambda: os.path.exists(counting.lock_file()))
    counting.start(first, 1, 1, SECOND_HOLD_MS, traced=slow)
    _wait_for(lambda: counting.noted(0), FIRST_HOLD_MS / 1000 + 10)
    time.sleep(COMES_AFTER_MS / 1000)
    counting.start(second, 1, 1, SECOND_HOLD_MS)
    return counting.figures("a lock given back to a slowed waiter of %s the moment %s comes for it" %
                            (first.name, second.name), 3, 120)


def _runs_over(disk, processes, takes, holds):
    for hold_ms in holds:
        yield run(disk, processes, takes, hold_ms)
    yield handed_to_a_slow_waiter(disk)


def main(argv=None):
    import argparse

    import disks
    import machines as machine_namespaces

    parser = argparse.ArgumentParser(description="Processes on two machines counting inside one lock's hold, "
                                                 "over each kind of disk; then a lock given back to a slowed "
                                                 "waiter of one machine as a node of the other comes for it.")
    parser.add_argument("--disk", action="append", choices=disks.KINDS,
                        help="a disk to run over (again for more; default: all of them)")
    parser.add_argument("--processes", type=int, default=4, help="processes on each machine")
    parser.add_argument("--takes", type=int, default=1000, help="takes of each process")
    parser.add_argument("--hold-ms", default="0,0.5,3", help="the times inside the hold, in ms, by commas")
    parser.add_argument("--machines", type=int, default=2)
    args = parser.parse_args(argv)
    holds = [float(x) for x in args.hold_ms.split(",")]
    if not os.path.exists(LOCK_COUNTER):
        parser.error("no %s (build first)" % LOCK_COUNTER)
    try:
        machines = machine_namespaces.start(args.machines)
    except machine_namespaces.Unavailable as reason:
        parser.error("no machines: %s" % reason)
    bad = 0
    try:
        for kind in args.disk or disks.KINDS:
            try:
                disk = disks.start(kind, machines)
            except machine_namespaces.Unavailable as reason:
                print("%s: skipped, %s" % (kind, reason), flush=True)
                continue
            try:
                for figures in _runs_over(disk, args.processes, args.takes, holds):
                    bad += figures.overlapping > 0 or figures.lost != 0 or figures.failed > 0
                    print(figures.line(), flush=True)
            finally:
                disk.stop()
    finally:
        for machine in machines:
            machine.stop()
    return 1 if bad else 0


if __name__ == "__main__":
    import sys

    sys.exit(main())
