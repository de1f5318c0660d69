"""A caller who hangs up in the middle of a door visit: the program ends with exit code 0
through its exit steps (VARN's node file is written back, and the module's record with it)
and writes nothing more to the dead line; the local status line and the remote caller's
plain bytes on the way."""

import os
import signal
import subprocess
import unittest

import golden_visits
import harness
import make_sample_host

# Line 14 that is no clean-mode word: the exit step writes "CLEAN MODE ON" back, which
# shows that the write-back ran.
ODD_LINE_14 = "clean mode whatever"


def prepare(port):
    inst = harness.sample_install()
    lines = make_sample_host.info_lines(record=0, minutes=45, port=port)
    lines[13] = ODD_LINE_14
    with open(os.path.join(inst.varn, "INFO.1"), "wb") as f:
        f.write(b"".join(line.encode("cp437") + b"\r\n" for line in lines))
    return inst


def written_back(inst):
    lines = make_sample_host.read_info(inst.varn, node=1)
    return len(lines) == 14 and lines[13] == "CLEAN MODE ON"


class Door_Hang_Up(unittest.TestCase):
    def test_hang_up_at_a_key_wait_in_local_mode(self):
        inst = prepare(port=0)
        run = harness.Run(inst.door_argv(node=1))
        run.settle(quiet=0.5)
        self.assertIsNone(run.child.exitstatus, "the visit waits for a key")
        self.assertIn(b"\x1b[1;24r", run.raw, "local mode keeps rows 1 to 24 for the text")
        status = run.screen()[24]
        self.assertIn("The Drevmoor Castle v2.30", status)
        self.assertIn("Time left: 45 min", status)
        self.assertEqual(status.count("v2.30"), 1)
        run.hang_up()
        self.assertEqual(run.wait_exit(timeout=20), 0)
        self.assertTrue(written_back(inst), make_sample_host.read_info(inst.varn, node=1))

    def test_hang_up_of_a_remote_caller(self):
        inst = prepare(port=1)
        run = harness.Run(inst.door_argv(node=1))
        run.settle(quiet=0.5)
        self.assertIsNone(run.child.exitstatus, "the visit waits for a key")
        self.assertNotIn(b"\x1b[1;24r", run.raw, "a remote caller gets no status line")
        self.assertNotIn(b"\x1b7", run.raw)
        run.hang_up()
        self.assertEqual(run.wait_exit(timeout=20), 0)
        self.assertTrue(written_back(inst))

    def test_terminate_signal_ends_like_a_hang_up_with_143(self):
        inst = prepare(port=1)
        run = harness.Run(inst.door_argv(node=1))
        run.settle(quiet=0.5)
        self.assertIsNone(run.child.exitstatus, "the visit waits for a key")
        before = len(run.raw)
        os.kill(run.child.pid, signal.SIGTERM)
        self.assertEqual(run.wait_exit(timeout=20), 143, "128 + SIGTERM: stopped, not hung up")
        self.assertEqual(run.raw[before:], b"", "nothing is written after the signal")
        self.assertTrue(written_back(inst))

    def test_end_of_input_ends_the_visit_without_another_write(self):
        # Standard input and output as plain pipes: the input ends before the first key
        # wait, and everything the program writes can still be read afterwards. The plain
        # waits wait a little, so that what comes before them is written.
        inst = prepare(port=1)
        env = dict(os.environ, DREV_DELAY_SCALE="0.01", DREV_SEED="1", LANG="C.UTF-8")
        done = subprocess.run(inst.door_argv(node=1), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout
        self.assertTrue(out, "the visit wrote its first screen")
        self.assertNotIn(b"Returning to", out, "no goodbye after the hang-up")
        self.assertNotIn(b"Thanks for using", out)
        self.assertNotIn(b"\x1b[1;24r", out)
        self.assertTrue(written_back(inst))

    def test_hang_up_at_the_more_after_a_fairy_wish_counts_the_fairy(self):
        # The MORE right after the ghost grants the fairy comes before the event saves: the
        # fairy reaches VARN's node file, so the day's one fairy must be in DREVPLAY.DAT too.
        inst = prepare(port=0)
        run = harness.Run(inst.door_argv(node=1))
        keys = golden_visits.drive(run, "E1A", timeout=60,
                                   stop=lambda at_more: at_more and "You put the Fairy in your pocket" in run.text())
        self.assertEqual(keys, [])
        run.hang_up()
        self.assertEqual(run.wait_exit(timeout=20), 0)
        self.assertEqual(make_sample_host.read_info(inst.varn, node=1)[3], "FAIRY YES")
        mine = make_sample_host.read_igm_players(inst.module)
        self.assertEqual([r["Fairy_Granted_Today"] for r in mine], [1])


if __name__ == "__main__":
    harness.main()
