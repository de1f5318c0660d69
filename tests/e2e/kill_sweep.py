"""Kill at every write. One first-of-day visit and one later visit of the day are run again and
again, the node killed (SIGKILL) at its k-th file-changing call, for every k; after each, another
player's visit on another node, and then the files must be whole: every record whole, one a
player, none for nobody, the visits counted (the killed one may or may not count), the bytes of
PLAYER.DAT the module does not own unchanged, the news made of whole entries, no lock or
temporary file left, and no lock of the second visit kept waiting past the stale time. Then the
same with a full disk and with an I/O error at every third call: the program ends normally or
with its file-error line, and the files stay whole.

The two visits are two tests (test_kill_sweep_first_day.py, test_kill_sweep_later.py), so that
they run side by side; each prints its sweep's counts."""

import concurrent.futures
import os
import re
import shutil
import unittest

import golden_visits
import harness
import integrity
import make_sample_host as sample

TODAY = "@2007-11-30 10:00:00"
YESTERDAY = (2007, 11, 29)
VISITOR = (1, 0, "E1G1K6")   # node, PLAYER.DAT record, keys: the gold and the children wish, home
OTHER = (2, 1, "E1K6")       # the next node's visit, another player
# The runs mostly wait (on a stale lock, on the terminal), so more of them than processors.
WORKERS = max(2, min(8, os.cpu_count() or 2))


def _real_name(record):
    return sample.SAMPLE_PLAYERS[record]["Real_Name"]


class Board:
    """One installation: yesterday's day with two players of its own, the two nodes' files, and
    PLAYER.DAT with every byte the module does not own marked."""

    def __init__(self, root, template=None):
        if template is None:
            self.inst = sample.build(root, drevmoor=harness.DREVMOOR, max_visits=3)
            for node, record, _ in (VISITOR, OTHER):
                sample.write_info(self.inst.varn, node=node, record=record)
            sample.write_day(self.inst.module, *YESTERDAY)
            sample.write_igm_players(self.inst.module, [dict(Real_Name="Yesterday One", Visits_Today=2),
                                                        dict(Real_Name="Yesterday Two", Visits_Today=2)])
            self.player_dat = integrity.mark_unowned(self.inst.varn)
            return
        # A copy of another board; the program is linked, not copied.
        shutil.copytree(template.inst.root, root, copy_function=self._link_program)
        self.inst = sample.Sample(root, os.path.join(root, "module", "drevmoor"), None)
        sample.write_config(self.inst.module, self.inst.varn, self.inst.module, max_visits=3)
        self.player_dat = template.player_dat

    @staticmethod
    def _link_program(source, target):
        if os.path.basename(source) == "drevmoor":
            os.link(source, target)
        else:
            shutil.copy2(source, target)

    def visit(self, who, seed, env=None):
        node, _, keys = who
        full_env = golden_visits.environment(seed)
        full_env.update(env or {})
        run = harness.Run(self.inst.door_argv(node=node), env=full_env, faketime=TODAY)
        pending = golden_visits.drive(run, keys, timeout=120)
        return run, run.wait_exit(timeout=60), pending

    def problems(self, visitor_bounds, log):
        """Everything wrong with the files after the other node's visit (whose call log is log)."""
        bounds = {_real_name(VISITOR[1]): visitor_bounds, _real_name(OTHER[1]): (1, 1)}
        return integrity.board_problems(self.inst, self.player_dat, {VISITOR[1], OTHER[1]}, bounds, log)


class Sweep(unittest.TestCase):
    """The sweep of one visit: STAGE names it; later_visit: the visit is the day's second."""

    STAGE = None
    later_visit = False
    summary = []

    @classmethod
    def setUpClass(cls):
        cls.work = harness.temp_dir()
        cls.board = Board(os.path.join(cls.work, "first"))
        if cls.later_visit:
            # The later visit starts from the day the first visit made.
            run, code, pending = cls.board.visit(VISITOR, seed=5)
            assert code == 0 and not pending, run.text()

    @classmethod
    def tearDownClass(cls):
        for line in cls.summary:
            print(line)

    def counted(self):
        board = Board(os.path.join(self.work, "count"), self.board)
        log = os.path.join(self.work, "count.log")
        run, code, pending = board.visit(VISITOR, seed=5, env={"DREV_FAULT": "count", "DREV_FAULT_LOG": log})
        self.assertEqual(code, 0, run.text())
        self.assertEqual(pending, [])
        return {number: kind + " " + path for number, _, kind, path, _ in integrity.file_calls(log)}

    def one_case(self, fault, visitor_bounds, calls):
        """The visitor's run with the fault, then the other node's; gives the problems found."""
        board = Board(os.path.join(self.work, fault.replace("@", "-")), self.board)
        run, code, _ = board.visit(VISITOR, seed=5, env={"DREV_FAULT": fault})
        found = []
        if fault.startswith("kill@"):
            if code != -9:
                found.append("not killed (exit %s)" % code)
        elif code != 0:
            text = run.raw.decode("cp437")
            if not re.search(r"DREVMOOR: error %d \(" % code, text):
                found.append("ended with %d and no file-error line" % code)
        log = os.path.join(self.work, fault.replace("@", "-") + ".log")
        after, after_code, pending = board.visit(OTHER, seed=7, env={"DREV_FAULT_LOG": log})
        if after_code != 0 or pending:
            found.append("the next visit ended with %s, keys left %r:\n%s" % (after_code, pending, after.text()))
        more, waited = board.problems(visitor_bounds, log)
        found += more
        shutil.rmtree(board.inst.root, ignore_errors=True)
        k = int(fault.split("@")[1])
        return ["%s at call %d (%s): %s" % (fault.split("@")[0], k, calls.get(k, "?"), p) for p in found], waited

    def test_every_call(self):
        if self.STAGE is None:
            self.skipTest("the base of the two sweeps")
        visitor_bounds = (1, 2) if self.later_visit else (0, 1)
        calls = self.counted()
        points = sorted(calls)
        self.assertGreater(len(points), 10)
        kills = ["kill@%d" % k for k in points]
        others = ["%s@%d" % (kind, k) for kind in ("enospc", "eio") for k in points[::3]]
        problems, longest = [], (0, "")
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            jobs = [pool.submit(self.one_case, f, visitor_bounds, calls) for f in kills + others]
            for job in jobs:
                found, waited = job.result()
                problems += found
                longest = max(longest, waited)
        self.summary.append("%s visit: %d file-changing calls, %d kill points and %d full-disk or I/O-error "
                            "points tried, damage found %d, the next visit's longest lock wait %d ms (%s)" %
                            ((self.STAGE, len(points), len(kills), len(others), len(problems)) + longest))
        for problem in problems:
            print(problem.replace(self.work + "/", ""))
        self.assertEqual(len(problems), 0, "damage found; the list is above")
