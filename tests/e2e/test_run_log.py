"""The run log DMDEBUG.TXT of whole runs: eight nodes at once leave whole lines only, one
start and one end line for each run with its reason (a normal end, a hang-up, the time
limit), none for a node killed while it held the database's lock, and the lock that node
left is broken by the next one that needs it; past 1 MiB the newest lines stay; DREV_LOG=off
writes no log."""

import os
import re
import time
import unittest

import harness
import make_sample_host as sample
from test_visit import CASTLE_PROMPT, ENTRANCE_PROMPT, MORE, Visit

NODES = 8
LINE = re.compile(r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) node (\d+|-) pid (\d+) "
                  r"(visit|REPORT|INSTALL|CONFIG|REMOVE|usage): (.+)")
LOG_LIMIT = 1024 * 1024


def parsed(test, lines):
    """Every line whole: (node, pid, mode, event) for each."""
    entries = []
    for line in lines:
        found = LINE.fullmatch(line)
        test.assertIsNotNone(found, "not a whole log line: %r" % line)
        entries.append((found.group(2), int(found.group(3)), found.group(4), found.group(5)))
    return entries


class Node_Visit(Visit):
    def __init__(self, inst, node, fast=False, env=None):
        options = dict(faketime="+0 x120", fake_monotonic=True) if fast else {}
        super().__init__(inst, node, env=env, **options)

    def until_ended(self, timeout=30):
        """Answers MORE prompts until the program has ended."""
        deadline = time.monotonic() + timeout
        answered = None  # the length of the output when a MORE was last answered
        while self.run.child.isalive():
            if MORE in self.run.text() and answered != len(self.run.raw):
                answered = len(self.run.raw)
                self.run.send(" ")
            self._read(deadline, "the end of the program")
        return self.run.wait_exit(timeout=timeout)


class Eight_Nodes_Test(unittest.TestCase):
    def test_eight_nodes_at_once_leave_whole_lines_with_one_start_and_one_end_each(self):
        inst = harness.sample_install()
        for index in range(NODES):
            if index >= len(sample.SAMPLE_PLAYERS):
                sample.write_player(inst.varn, index, Name="Hero%d" % index, Real_Name="Caller %d" % index)
            # Node 7 comes with 2 minutes only, on a clock 120 times as fast.
            sample.write_info(inst.varn, node=index + 1, record=index, port=1,
                              minutes=2 if index == 6 else 60,
                              user_name=None if index < len(sample.SAMPLE_PLAYERS) else "Caller %d" % index)
        # Seven nodes start together; node 7, on its fast clock (where the stale time of a
        # lock is short too), joins once they wait at the entrance holding no lock.
        # Node 8 is killed on its way out, while it writes the usage report file holding the
        # locks of that file and of the database (between the file's flushed temporary copy
        # and its rename).
        kill_in_report = {"DREV_FAULT": "kill-before-rename:DREV-USE.TXT"}
        visits = {node: Node_Visit(inst, node, env=kill_in_report if node == 8 else None)
                  for node in (1, 2, 3, 4, 5, 6, 8)}
        for v in visits.values():
            v.until(ENTRANCE_PROMPT, timeout=60)
        visits[7] = Node_Visit(inst, 7, fast=True)
        visits[7].run.wait_sent("Sorry, you have run out of time for today.", timeout=60)
        self.assertEqual(visits[7].run.wait_exit(timeout=30), 0)
        pids = {node: v.run.child.pid for node, v in visits.items()}

        holder = visits[8]
        holder.key("Q")
        holder.until("{RL}")
        holder.key("R")
        holder.until_ended()
        for lock in ("DREVPLAY.DAX", "DREV-USE.TXX"):
            self.assertTrue(os.path.exists(os.path.join(inst.module, lock)), "the killed node's " + lock)

        for node in (1, 2, 3, 4):  # the first of them breaks that lock on the way out
            self.assertEqual(visits[node].leave_from_the_entrance(), 0)
        for node in (5, 6):
            visits[node].run.hang_up()
            self.assertEqual(visits[node].run.wait_exit(timeout=30), 0)

        entries = parsed(self, harness.run_log_lines(inst))
        for node, pid in pids.items():
            mine = [(n, mode, event) for n, p, mode, event in entries if p == pid]
            self.assertTrue(all(n == str(node) and mode == "visit" for n, mode, _ in mine), mine)
            events = [event for _, _, event in mine]
            starts = [e for e in events if e.startswith("start: ")]
            ends = [e for e in events if e.startswith("end: ")]
            self.assertEqual(len(starts), 1, events)
            self.assertRegex(starts[0], r'^start: player ".+" \(record %d\), \d+ minutes? left$' % (node - 1))
            self.assertIn("visit counted: 1 of 3 allowed today", events)
            if node == NODES:
                self.assertEqual(ends, [], "a killed run writes no end")
                continue
            reason = {5: "hang-up", 6: "hang-up", 7: "time limit"}.get(node, "normal")
            self.assertEqual(len(ends), 1, events)
            self.assertRegex(ends[0], r"^end: %s, after \d" % reason)
            self.assertEqual(events[-1], ends[0], "the end is the run's last line")

        # The first node that needs each lock sees that its holder is gone and breaks it at
        # once, without waiting out the stale time.
        broken = sorted(e for _, _, _, e in entries if e.startswith("lock broken: "))
        self.assertEqual(len(broken), 2, broken)
        for line, name in zip(broken, ("DREV-USE.TXX", "DREVPLAY.DAX")):
            lock = os.path.join(inst.module, name)
            self.assertRegex(line, r"^lock broken: %s, \d+\.\d s old: its holder \(.+ pid %d\) had ended$"
                             % (re.escape(lock), pids[8]))
            self.assertFalse(os.path.exists(lock))
            waits = [e for _, _, _, e in entries if e.startswith("lock wait: ") and e.endswith(" for " + lock)]
            self.assertEqual([w for w in waits if float(w.split()[2]) >= 3.0], [], "a stale time waited out")


class Log_File_Test(unittest.TestCase):
    def report_without_database(self, inst, env=None):
        run = harness.Run([inst.drevmoor, "REPORT"], env=env)
        self.assertEqual(run.wait_exit(), 0)

    def test_past_the_size_limit_the_newest_whole_lines_stay(self):
        inst = harness.sample_install()
        old = b"".join(b"2007-11-30 12:00:00 node 1 pid 1 visit: old line %06d\r\n" % i for i in range(20000))
        self.assertGreater(len(old), LOG_LIMIT - 100)
        old = old[len(old) - (LOG_LIMIT - 100):]
        old = old[old.index(b"\r\n") + 2:]  # whole lines, just under the limit
        with open(os.path.join(inst.module, "DMDEBUG.TXT"), "wb") as f:
            f.write(old)
        self.report_without_database(inst)
        lines = harness.run_log_lines(inst)
        size = os.path.getsize(os.path.join(inst.module, "DMDEBUG.TXT"))
        self.assertLessEqual(size, LOG_LIMIT)
        self.assertLess(size, LOG_LIMIT * 3 // 4, "the older half went")
        entries = parsed(self, lines)
        kept = [int(e[3].split()[-1]) for e in entries if e[3].startswith("old line ")]
        self.assertEqual(kept, list(range(kept[0], 20000)), "the newest old lines, in order")
        self.assertEqual([e[3] for e in entries[len(kept):]][0], "start")
        self.assertRegex(entries[-1][3], r"^end: normal, after ")

    def test_the_setting_turns_the_log_off(self):
        inst = harness.sample_install()
        self.report_without_database(inst, env={"DREV_LOG": "off"})
        self.assertFalse(os.path.exists(os.path.join(inst.module, "DMDEBUG.TXT")))
        self.report_without_database(inst)
        self.assertEqual([e[2:] for e in parsed(self, harness.run_log_lines(inst))][0], ("REPORT", "start"))


if __name__ == "__main__":
    harness.main()
