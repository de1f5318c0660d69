"""DREVMOOR REPORT on the local console: the report file, the pager, and the clean-up of
left-over lock files (a lock a node may hold right now is kept) and of the temporary files
killed nodes left (one a live node is still writing is kept)."""

import fcntl
import os
import re
import shutil
import time
import unittest

import harness
import make_sample_host as sample


ANN = dict(Real_Name="ANN REAL", Varn_Name="Ann", Visits_Today=1)


def module_copy():
    directory = harness.temp_dir()
    exe = os.path.join(directory, "drevmoor")
    shutil.copy2(harness.DREVMOOR, exe)
    return directory + "/", exe


def age(path, seconds):
    past = time.time() - seconds
    os.utime(path, (past, past))


def sent(run):
    """What the program wrote; before the first key wait the terminal still turns LF into
    CR LF, which adds a CR to the line ends written then."""
    return run.raw.replace(b"\r\r\n", b"\r\n")


def touch(path):
    with open(path, "wb"):
        pass


class Report_Mode(unittest.TestCase):
    def test_without_a_database_shows_the_error_block_and_writes_nothing(self):
        module, exe = module_copy()
        run = harness.Run([exe, "REPORT"])
        self.assertEqual(run.wait_exit(), 0)
        rows = run.rows()
        expected = [
            "",
            "     Creating the IGM Usage Reports file - DREV-USE.TXT.",
            "",
            "  ERROR: Could not locate DREVPLAY.DAT IGM database file.",
            "  Please make sure you have one before using DREVMOOR REPORT.",
            "",
            "  File searched for:  " + module + "DREVPLAY.DAT",
            "  Reports file used:  " + module + "DREV-USE.TXT",
            "",
            "  DREVPLAY.DAT needs to be in the The Drevmoor Castle directory for",
            "  the DREVMOOR REPORT process to work correctly.",
            "",
        ]
        self.assertEqual(rows[:len(expected)], expected)
        self.assertIn(b"\r\n \r\n  ERROR: Could not locate", sent(run))
        self.assertEqual(sorted(os.listdir(module)), ["DMDEBUG.TXT", "drevmoor"], "only the run log is written")

    def test_with_a_database_writes_pages_and_clears_left_over_locks(self):
        module, exe = module_copy()
        sample.write_igm_players(module, [
            dict(Real_Name="ANN REAL", Varn_Name="Ann", Player_Num=0, Visits_Today=2,
                 Gold_Today=2147483647, Forest_Today=-10000, Killed_Today=1),
            dict(Real_Name="BOB REAL", Varn_Name="Bob", Player_Num=1, Visits_Today=1, Exp_Today=-1500),
            dict(Real_Name="CY REAL", Varn_Name="Cy", Player_Num=2, Visits_Today=3),
        ])
        with open(module + "DREV-USE.TXT", "wb") as f:
            f.write(b"yesterday's report\r\n")
        for stale in ("DREVBACK.DAX", "DMDEBUG.TXX"):
            touch(module + stale)
            age(module + stale, 60)
        touch(module + "DREVTIME.DAX")  # taken just now by a node in the castle

        run = harness.Run([exe, "report"])
        run.wait_for("<PAUSE>")
        self.assertIn("     Rewriting the IGM Usage Reports file - DREV-USE.TXT.", sent(run).decode("latin-1"))
        self.assertIn(b"     Finished writing The Drevmoor Castle's IGM Usage Reports.\r\n", sent(run))
        self.assertIn(b"       Name of file:  " + module.encode() + b"DREV-USE.TXT \r\n", sent(run))
        screen = run.rows()
        self.assertIn("  Ready to display next screen of data ...", screen)
        run.send(" ")
        self.assertEqual(run.wait_exit(), 0)

        with open(module + "DREV-USE.TXT", "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        lines = [line.decode("cp437") for line in lines[:-1]]
        self.assertEqual(len(lines), 22 + 3 * 3)
        self.assertEqual(lines[5], "Ann                   0       0       0       0       0       -10,00")
        self.assertEqual(lines[15], "Bob                    -1,500        1        0         ")
        self.assertEqual(lines[24], "Ann                    2,147,483,647 Nope    Nope    Nope    YES   ")
        self.assertTrue(lines[-3].startswith("   DREVMOOR.EXE:  Completed file update at:  "))

        out = sent(run)
        tail = out[out.rindex(b"Displaying remaining data from:"):].decode("latin-1")
        self.assertIn(" Cy                     0             Nope    Nope    Nope    Nope  \r\n  \r\n", tail)
        self.assertIn("\r\n \r\n  Executing temporary IGM data files clean-up process. \r\n"
                      " \r\n  Deleted 2 temporary or unused IGM data files. \r\n \r\n"
                      "  Ending execution of DREVMOOR REPORT process in 2 seconds.\r\n", tail)
        left = sorted(os.listdir(module))
        self.assertEqual(left, ["DMDEBUG.TXT", "DREV-USE.TXT", "DREVPLAY.DAT", "DREVTIME.DAX", "drevmoor"])

    def test_locks_already_stale_are_broken_at_once_and_counted(self):
        # An older program's empty locks, a minute old by the disk's clock: the report's own
        # takes of DREV-USE.TXX and DREVPLAY.DAX break them without waiting out the stale
        # time, and the clean-up counts them with the one it clears itself.
        module, exe = module_copy()
        sample.write_igm_players(module, [ANN])
        for stale in ("DREV-USE.TXX", "DREVPLAY.DAX", "DREVBACK.DAX"):
            touch(module + stale)
            age(module + stale, 60)
        run = harness.Run([exe, "REPORT"])
        run.wait_for("<PAUSE>")
        run.send(" ")
        self.assertEqual(run.wait_exit(), 0)
        self.assertIn("\r\n \r\n  Deleted 3 temporary or unused IGM data files. \r\n", sent(run).decode("latin-1"))
        self.assertEqual(sorted(os.listdir(module)), ["DMDEBUG.TXT", "DREV-USE.TXT", "DREVPLAY.DAT", "drevmoor"])
        with open(module + harness.RUN_LOG, "rb") as f:
            log = f.read().decode("latin-1")
        self.assertNotIn("lock wait:", log, "no stale time waited out")
        why = ", 1 min \\d\\d s old: its holder could not be judged and by the disk's clock it was older than the stale time"
        for stale in ("DREV-USE.TXX", "DREVPLAY.DAX", "DREVBACK.DAX"):
            self.assertRegex(log, "REPORT: lock broken: " + re.escape(module + stale) + why)

    def test_without_lock_files_goes_straight_to_the_closing_line(self):
        module, exe = module_copy()
        sample.write_igm_players(module, [ANN])
        run = harness.Run([exe, "Report"])
        run.wait_for("<PAUSE>")
        run.send("x")
        self.assertEqual(run.wait_exit(), 0)
        text = sent(run).decode("latin-1")
        self.assertIn("     Creating the IGM Usage Reports file - DREV-USE.TXT.", text)
        self.assertIn("  Executing temporary IGM data files clean-up process. \r\n"
                      "  Ending execution of DREVMOOR REPORT process in 2 seconds.\r\n", text)
        self.assertNotIn("Deleted", text)
        self.assertEqual(sorted(os.listdir(module)), ["DMDEBUG.TXT", "DREV-USE.TXT", "DREVPLAY.DAT", "drevmoor"])

    def test_a_clock_that_runs_ahead_keeps_a_lock_taken_a_moment_ago(self):
        # The lock names nobody (an older program's), so only its age can tell; the node's
        # clock, 10 seconds ahead of the disk's, must not make it look left over.
        module, exe = module_copy()
        sample.write_igm_players(module, [ANN])
        touch(module + "DREVTIME.DAX")
        # The files' times stay the disk's (libfaketime would shift them with the clock).
        run = harness.Run([exe, "REPORT"], faketime="+10", env={"NO_FAKE_STAT": "1"})
        run.wait_for("<PAUSE>")
        run.send("x")
        self.assertEqual(run.wait_exit(), 0)
        self.assertNotIn("Deleted", sent(run).decode("latin-1"))
        self.assertIn("DREVTIME.DAX", os.listdir(module))

    def test_a_clock_that_runs_ahead_leaves_the_run_log_lock_to_its_writer(self):
        # Another node is appending to the run log right now; this node's clock is 10 seconds
        # ahead of the disk's, so by its own clock the lock looks old.
        module, exe = module_copy()
        sample.write_igm_players(module, [ANN])
        touch(module + "DMDEBUG.TXX")
        writers = os.stat(module + "DMDEBUG.TXX").st_ino
        run = harness.Run([exe, "REPORT"], faketime="+10", env={"NO_FAKE_STAT": "1"})
        run.wait_for("<PAUSE>")
        run.send("x")  # from here the run writes its log lines
        time.sleep(1)
        self.assertEqual(os.stat(module + "DMDEBUG.TXX").st_ino, writers, "the writer's lock is still its own")
        os.unlink(module + "DMDEBUG.TXX")  # the other node's append is done
        self.assertEqual(run.wait_exit(), 0)
        with open(module + "DMDEBUG.TXT", "rb") as f:
            self.assertIn(b"REPORT: end: normal", f.read())

    def test_removes_the_temporaries_of_killed_nodes_and_keeps_a_live_writers(self):
        module, exe = module_copy()
        varn = harness.temp_dir() + "/"
        sample.write_config(module, varn, module)
        sample.write_igm_players(module, [ANN])
        orphans = [module + ".DREVBACK.DAT.4000001.3.tmp", varn + ".INFO.2.4000002.0.tmp"]
        for path in orphans:
            touch(path)
        live = varn + ".LOGNOW.TXT.%d.0.tmp" % os.getpid()
        with open(live, "wb") as writer:
            fcntl.flock(writer, fcntl.LOCK_EX)  # a node filling it right now
            run = harness.Run([exe, "REPORT"])
            run.wait_for("<PAUSE>")
            run.send(" ")
            self.assertEqual(run.wait_exit(), 0)
            self.assertEqual([p for p in orphans if os.path.exists(p)], [])
            self.assertTrue(os.path.exists(live))
        self.assertNotIn("Deleted", sent(run).decode("latin-1"))  # only lock files are counted


if __name__ == "__main__":
    harness.main()
