"""Many processes on every machine take one lock of a board on a disk (disks.py) through the
module's own Lock_File and count inside the hold (tests/support/lock_counter.cpp), then the
holds are set against each other:

    figures = run(disk, processes=4, takes=1000, hold_ms=0.5)
    figures.overlapping     holds that overlapped another hold of the lock (of any machine)
    figures.lost            updates lost: holds done less the counter at the end
    figures.failed          takes that ended their process with a file error
    figures.errors          what those processes said (each message once, with its count)
    figures.longest_wait_ms the longest wait of one take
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


class Figures(collections.namedtuple("Figures", "disk machines processes takes hold_ms holds overlapping lost "
                                                "failed errors longest_wait_ms seconds ended")):
    def expected(self):
        return self.machines * self.processes * self.takes

    def line(self):
        text = ("%s, %d machines x %d processes x %d takes, %g ms inside the hold: %d holds, %d overlapping, "
                "%d updates lost, %d takes failed, longest wait %.1f ms, %.1f s" % (
                    self.disk, self.machines, self.processes, self.takes, self.hold_ms, self.holds,
                    self.overlapping, self.lost, self.failed, self.longest_wait_ms, self.seconds))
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


def run(disk, processes=4, takes=1000, hold_ms=0.0, timeout=600):
    board = tempfile.mkdtemp(prefix="counter-", dir=disk.root)
    notes_dir = tempfile.mkdtemp(prefix="notes-", dir=disk.base)
    counter = os.path.join(board, "COUNTER.DAT")
    with open(counter, "wb") as f:
        f.write(bytes(8))
    start_ns = time.monotonic_ns() + int(START_DELAY_S * 1e9)
    runs = []
    began = time.monotonic()
    for number, machine in enumerate(disk.machines, 1):
        argv = [LOCK_COUNTER, "--counter", counter, "--notes", os.path.join(notes_dir, "m%d" % number),
                "--processes", str(processes), "--takes", str(takes), "--hold-us", str(int(hold_ms * 1000)),
                "--start-ns", str(start_ns)]
        runs.append(subprocess.Popen(machine.argv(argv), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, start_new_session=True))
    ended, said = [], []
    deadline = time.monotonic() + timeout
    for process in runs:
        try:
            out, err = process.communicate(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            err += "lock_counter killed after %d s\n" % timeout
        ended += [int(line.split()[-1]) for line in out.splitlines() if line.startswith("process ")]
        said += [line for line in err.splitlines() if line.strip()]
    seconds = time.monotonic() - began - START_DELAY_S
    holds, failed, waits = [], 0, []
    for number in range(1, len(disk.machines) + 1):
        for index in range(processes):
            h, f, w = _read_notes(os.path.join(notes_dir, "m%d.%d" % (number, index)))
            holds += h
            failed += f
            waits += w
    lost = len(holds) - _counter_value(counter)
    errors = collections.Counter(_message_of(line) for line in said)
    return Figures(disk.kind, len(disk.machines), processes, takes, hold_ms, len(holds), overlapping(holds), lost,
                   failed, sorted(errors.items(), key=lambda item: -item[1]), max(waits, default=0) / 1e6, seconds,
                   ended)


def main(argv=None):
    import argparse

    import disks
    import machines as machine_namespaces

    parser = argparse.ArgumentParser(description="Processes on two machines counting inside one lock's hold, "
                                                 "over each kind of disk.")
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
                for hold_ms in holds:
                    figures = run(disk, args.processes, args.takes, hold_ms)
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
