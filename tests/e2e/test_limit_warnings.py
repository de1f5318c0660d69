"""The door kit's warnings before its limits, on a clock 120 times as fast (faketime, the
program's own timing included): an idle caller sees the warning with a bell at 14 minutes
and is sent back at 15; a key after the warning brings the prompt back and the visit goes
on; a caller with 7 minutes sees the notices of the last 5 and the last minute before the
time runs out. The run log gives each visit's end its reason."""

import os
import re
import unittest

import harness
import make_sample_host as sample
from test_visit import ENTRANCE_PROMPT, Visit

FAST = "+0 x120"
WARNING = "NOTICE:  Still there?  Press a key within 1 minute to stay in the game."
TIME_LEFT = re.compile(r"Time left: (\d+) min")


def minutes_left(run):
    found = TIME_LEFT.search(run.screen()[24])
    if not found:
        raise AssertionError("no minutes on the status line: %r" % run.screen()[24])
    return int(found.group(1))


def row_of(run, text):
    return next(i for i, line in enumerate(run.screen()) if text in line)


def ended_after(end, reason):
    """The whole minutes of a log end's duration, checked to be of the given reason."""
    found = re.fullmatch(re.escape(reason) + r", after (\d+) min \d\d s", end)
    if not found:
        raise AssertionError("not a %s end: %r" % (reason, end))
    return int(found.group(1))


def log_end(inst):
    with open(os.path.join(inst.module, "DMDEBUG.TXT"), "rb") as f:
        ends = [line for line in f.read().decode("cp437").split("\r\n") if " visit: end: " in line]
    if len(ends) != 1:
        raise AssertionError("not one end line: %r" % ends)
    return ends[0].split(" visit: end: ", 1)[1]


class Fast_Visit(Visit):
    """A local visit (the status line shows the minutes left) on the fast clock."""

    def __init__(self, inst, minutes=60):
        sample.write_info(inst.varn, node=1, record=0, minutes=minutes, port=0)
        self.run = harness.Run(inst.door_argv(node=1), faketime=FAST, fake_monotonic=True)
        self.mark = 0


class Idle_Warning_Test(unittest.TestCase):
    def test_idle_caller_is_warned_at_14_minutes_and_sent_back_at_15(self):
        inst = harness.sample_install()
        v = Fast_Visit(inst)
        v.until(ENTRANCE_PROMPT)
        prompt_row = row_of(v.run, ENTRANCE_PROMPT)
        before = minutes_left(v.run)
        v.run.wait_for(WARNING, timeout=60)
        self.assertTrue(v.run.child.isalive(), "the warning comes before the end")
        self.assertTrue(13 <= before - minutes_left(v.run) <= 15, v.run.screen()[24])
        self.assertEqual(row_of(v.run, WARNING), prompt_row, "the warning takes the prompt's row")
        self.assertNotIn(ENTRANCE_PROMPT, v.run.text())
        self.assertIn(b"\x07", v.run.raw[v.run.raw.index(b"Still there?") - 40:], "with a bell")
        v.run.wait_for("Inactivity timeout - returning you to the game.", timeout=60)
        self.assertEqual(v.run.wait_exit(timeout=30), 0)
        self.assertIn(ended_after(log_end(inst), "idle limit"), (15, 16))

    def test_a_key_after_the_warning_keeps_the_visit_going(self):
        inst = harness.sample_install()
        v = Fast_Visit(inst)
        v.until(ENTRANCE_PROMPT)
        prompt_row = row_of(v.run, ENTRANCE_PROMPT)
        v.run.wait_for(WARNING, timeout=60)
        v.key(" ")
        v.run.wait_for(ENTRANCE_PROMPT, timeout=10)
        self.assertNotIn("Still there?", v.run.text())
        self.assertEqual(row_of(v.run, ENTRANCE_PROMPT), prompt_row, "the prompt is back where it was")
        self.assertTrue(v.run.child.isalive())
        self.assertEqual(v.leave_from_the_entrance(), 0)
        self.assertNotIn(b"Inactivity timeout", v.run.raw)
        self.assertTrue(log_end(inst).startswith("normal, after "))


class Time_Notice_Test(unittest.TestCase):
    def test_notices_of_the_last_5_minutes_and_the_last_minute(self):
        inst = harness.sample_install()
        v = Fast_Visit(inst, minutes=7)
        v.until(ENTRANCE_PROMPT)
        v.run.wait_for("NOTICE:  You have 5 minutes left today.", timeout=60)
        row = row_of(v.run, "You have 5 minutes left today.")
        self.assertEqual(row_of(v.run, ENTRANCE_PROMPT), row + 1, "the prompt again under the notice")
        v.run.wait_for("NOTICE:  You have 1 minute left today.", timeout=60)
        self.assertEqual(row_of(v.run, ENTRANCE_PROMPT), row_of(v.run, "1 minute left today.") + 1)
        v.run.wait_for("Sorry, you have run out of time for today.", timeout=60)
        self.assertEqual(v.run.wait_exit(timeout=30), 0)
        shown = v.shown(0)
        self.assertEqual(shown.count("minutes left today."), 1)
        self.assertEqual(shown.count("minute left today."), 1)
        self.assertNotIn("Still there?", shown)
        self.assertIn(ended_after(log_end(inst), "time limit"), (7, 8))


if __name__ == "__main__":
    harness.main()
