"""Nodes on two machines over one board: each machine a namespace with a host name and a boot id
of its own over the same disk (machines.py). A node of one machine held inside its locked step
(strace keeps its rename of the day's rebuilt DREVPLAY.DAT from returning) for three times the
stale time is waited for by two nodes of the other machine and never broken; the same node killed
while it is held there is broken by the other machine's node only when that node has watched
each of its locks for the stale time, not when it dies (it cannot ask another machine whether
a process runs); and visits on both machines killed at random leave the files whole (the node
torture over two machines). Needs root; skipped with the reason where namespaces or strace
cannot be had."""

import os
import signal
import threading
import time
import unittest

import golden_visits
import harness
import integrity
import machines
import make_sample_host as sample
import torture

TODAY = "@2007-11-30 10:00:00"
YESTERDAY = (2007, 11, 29)
STALE_MS = 3022  # the lock protocol's stale time (55 ticks of the 18.2 Hz timer)
HOLD_MS = 3 * STALE_MS  # the waiters, started once it is held, still find it held for long
RENAMES = "rename,renameat,renameat2"  # the first of them is the day's rebuild put in place
KEYS = "E1K6"  # the castle, a wish, home


class Node:
    """One visit of the board's node on a machine, its file calls logged; hold_ms: strace holds
    its first rename that long. The visit is driven (its keys given) on a thread of its own."""

    def __init__(self, board, node, machine, hold_ms=None):
        self.board, self.node = board, node
        self.log = os.path.join(board.inst.root, "node-%d.log" % node)
        argv = board.inst.door_argv(node=node)
        if hold_ms:
            argv = machines.strace_argv(argv, RENAMES, hold_ms)
        env = dict(golden_visits.environment(node), DREV_FAULT_LOG=self.log)
        if hold_ms:
            env["ASAN_OPTIONS"] = "detect_leaks=0"  # the leak checker cannot run under strace
        self.run = harness.Run(machine.argv(argv), env=env, faketime=TODAY)
        if hold_ms:
            self.run.program_pid = machines.traced_program(self.run)
        self.code, self.pending = None, None
        self.thread = None

    def drive(self):
        def visit():
            self.pending = golden_visits.drive(self.run, KEYS, timeout=90)
            self.code = self.run.wait_exit(timeout=30)

        self.thread = threading.Thread(target=visit)
        self.thread.start()
        return self

    def ended_normally(self, test):
        self.thread.join(120)
        test.assertFalse(self.thread.is_alive(), "node %d still runs" % self.node)
        test.assertEqual((self.code, self.pending), (0, []), self.run.text())

    def events(self, lock):
        return [(ms, event) for ms, path, event in integrity.lock_events(self.log) if os.path.basename(path) == lock]

    def held_inside_its_step(self):
        """Waits until strace holds the node in its rename, its locks taken."""
        locks = [os.path.join(self.board.inst.module, name) for name in ("DREVTIME.DAX", "DREVPLAY.DAX")]
        machines.wait_until(lambda: machines.process_state(self.run.program_pid) == "t" and
                            all(os.path.exists(lock) for lock in locks), 30, "node %d held" % self.node)


class Board:
    """Yesterday's board, nodes 1 to 3 for the first three players."""

    def __init__(self):
        self.inst = sample.build(harness.temp_dir(), drevmoor=harness.DREVMOOR, max_visits=3)
        for node in (1, 2, 3):
            sample.write_info(self.inst.varn, node=node, record=node - 1)
        sample.write_day(self.inst.module, *YESTERDAY)
        sample.write_igm_players(self.inst.module, [dict(Real_Name="Yesterday One", Visits_Today=2)])
        self.player_dat = integrity.mark_unowned(self.inst.varn)

    def problems(self, bounds):
        """bounds: node -> (fewest, most) visits counted for its player."""
        named = {sample.SAMPLE_PLAYERS[node - 1]["Real_Name"]: b for node, b in bounds.items()}
        return integrity.file_problems(self.inst, self.player_dat, {node - 1 for node in bounds}, named)

    def broken_in_run_log(self):
        return [line for line in harness.run_log_lines(self.inst) if " lock broken: " in line]


def _wait(events):
    """From the first time the lock was found taken to its take, and whether it was broken
    meanwhile (the moment, or None)."""
    found = next(ms for ms, event in events if event == integrity.FOUND_TAKEN)
    taken = next(ms for ms, event in events if event == integrity.TAKEN and ms >= found)
    broken = [ms for ms, event in events if event == integrity.BROKEN and found <= ms <= taken]
    return found, taken, broken[0] if broken else None


class Two_Machines(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.machines = machines.start(2)
        except machines.Unavailable as reason:
            raise unittest.SkipTest(str(reason))
        cls.figures = []

    @classmethod
    def tearDownClass(cls):
        for machine in cls.machines:
            machine.stop()
        for line in cls.figures:
            print(line)

    def holder(self, board, hold_ms):
        try:
            return Node(board, 1, self.machines[0], hold_ms)
        except machines.Unavailable as reason:
            self.skipTest(str(reason))

    def test_a_holder_held_past_the_stale_time_is_waited_for_and_never_broken(self):
        board = Board()
        holder = self.holder(board, HOLD_MS).drive()
        holder.held_inside_its_step()
        waiters = [Node(board, node, self.machines[1]).drive() for node in (2, 3)]
        for node in [holder] + waiters:
            node.ended_normally(self)
        given_back = next(ms for ms, event in holder.events("DREVTIME.DAX") if event == integrity.GIVEN_BACK)
        longest = 0
        for waiter in waiters:
            found, taken, broken = _wait(waiter.events("DREVTIME.DAX"))
            self.assertIsNone(broken, "node %d broke the live holder's lock" % waiter.node)
            self.assertGreaterEqual(taken, given_back, "node %d took the lock before it was given back" % waiter.node)
            self.assertGreater(taken - found, STALE_MS + 500, "node %d waited past the stale time" % waiter.node)
            longest = max(longest, taken - found)
        for node in [holder] + waiters:
            events = integrity.lock_events(node.log)
            self.assertEqual([e for e in events if e[2] == integrity.BROKEN], [], "node %d broke a lock" % node.node)
        self.assertEqual(board.broken_in_run_log(), [])
        self.assertEqual(board.problems({1: (1, 1), 2: (1, 1), 3: (1, 1)}), [])
        self.figures.append("held %d ms in its rename on %s: the longest wait behind it on %s %d ms (DREVTIME.DAX), "
                            "no lock broken" % (HOLD_MS, self.machines[0].name, self.machines[1].name, longest))

    def test_a_killed_holder_is_broken_after_the_stale_time_not_when_it_dies(self):
        board = Board()
        holder = self.holder(board, 60000)
        holder.held_inside_its_step()
        waiter = Node(board, 2, self.machines[1]).drive()
        machines.wait_until(lambda: waiter.events("DREVTIME.DAX"), 30, "node 2 to find the lock taken")
        time.sleep(1.0)
        # The program in strace's hold dies only once strace lets go of it: strace goes too.
        os.kill(holder.run.program_pid, signal.SIGKILL)
        os.kill(holder.run.child.pid, signal.SIGKILL)
        machines.wait_until(lambda: machines.process_state(holder.run.program_pid) in (None, "Z"), 10, "the kill")
        died = time.monotonic() * 1000
        holder.run.wait_exit(timeout=10)
        waiter.ended_normally(self)

        events = integrity.lock_events(holder.log)
        left = sorted({os.path.basename(p) for _, p, e in events if e == integrity.TAKEN} -
                      {os.path.basename(p) for _, p, e in events if e == integrity.GIVEN_BACK})
        self.assertEqual(left, ["DREVPLAY.DAX", "DREVTIME.DAX"], "the locks the holder died with")
        waits = []
        for lock in ("DREVTIME.DAX", "DREVPLAY.DAX"):
            found, taken, broken = _wait(waiter.events(lock))
            made = next(ms for ms, path, event in events if event == integrity.TAKEN and path.endswith(lock))
            self.assertIsNotNone(broken, "%s was not broken" % lock)
            # Never before the lock has stood for the stale time: either this node watched it that
            # long, or it was that old already when this node came to it (the database's lock,
            # taken by the holder before the node met it, after the first lock's wait).
            self.assertGreaterEqual(broken - made, STALE_MS, "%s broken before the stale time" % lock)
            self.assertLess(broken - found, STALE_MS + 1500, "%s broken long after the stale time" % lock)
            self.assertGreater(broken - died, 500, "%s broken when its holder died" % lock)
            waits.append("%s after %d ms of waiting, %d ms after it was made (%d ms after the holder died)" %
                         (lock, broken - found, broken - made, broken - died))
        broken_lines = board.broken_in_run_log()
        self.assertEqual(len(broken_lines), 2, broken_lines)
        for line in broken_lines:
            self.assertRegex(line, r" pid %d visit: lock broken: .+, \d+\.\d s old: (it stood unchanged for the "
                             r"stale time while this node waited|its holder could not be judged and by the disk's "
                             r"clock it was older than the stale time)$" % waiter.run.program_pid)
        self.assertEqual(board.problems({1: (0, 1), 2: (1, 1)}), [])
        self.figures.append("killed while held on %s: %s broke %s, against the stale time of %d ms" %
                            (self.machines[0].name, self.machines[1].name, " and ".join(waits), STALE_MS))

    def test_visits_on_both_machines_killed_at_random_leave_the_files_whole(self):
        torture.run_in_test(self, nodes=10, seconds=20, seed=22, machines=self.machines)


if __name__ == "__main__":
    harness.main()
