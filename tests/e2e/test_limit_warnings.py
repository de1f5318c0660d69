"""The door kit's warnings before its limits, on a fast clock (faketime, the program's own
timing included): an idle caller sees the warning with a bell at 14 minutes and is sent
back at 15; a key after the warning brings the prompt back and the visit goes on; a caller
with 7 minutes sees the notices of the last 5 and the last minute before the time runs out.
The minutes are read from the local status line the program drew just before each text,
so that how fast this machine runs the test does not matter. The run log gives each
visit's end its reason."""

import re
import unittest

import pyte

import harness
import make_sample_host as sample
from test_visit import ENTRANCE_PROMPT, Visit

WARNING = "NOTICE:  Still there?  Press a key within 1 minute to stay in the game."
PROMPT_SENT = "What is your choice?"  # as sent, before the colour change inside the prompt
WARNING_SENT = "Still there?"
IDLE_END = "Inactivity timeout - returning you to the game."
TIME_END = "Sorry, you have run out of time for today."
TIME_LEFT = re.compile(rb"Time left: (\d+) min")


def minutes_when_sent(run, text):
    """The minutes left on the status line as the program first sent the text."""
    at = run.raw.find(text.encode())
    if at < 0:
        raise AssertionError("never sent: %r" % text)
    drawn = TIME_LEFT.findall(run.raw[:at])
    if not drawn:
        raise AssertionError("no status line before %r" % text)
    return int(drawn[-1])


def screen_when_sent(run, text):
    """The caller's screen just after the program sent the text (the end of a local run
    clears it)."""
    screen = pyte.Screen(run.screen_model.columns, run.screen_model.lines)
    raw = run.raw
    pyte.ByteStream(screen).feed(raw[:raw.index(text.encode()) + len(text)])
    return list(screen.display)


def row_of(screen, text):
    return next(i for i, line in enumerate(screen) if text in line)


def ended_after(inst, reason):
    """The whole minutes of the run log's end line, checked to be of the given reason."""
    ends = [line.split(" visit: end: ", 1)[1] for line in harness.run_log_lines(inst) if " visit: end: " in line]
    if len(ends) != 1:
        raise AssertionError("not one end line: %r" % ends)
    found = re.fullmatch(re.escape(reason) + r", after (\d+) min \d\d s", ends[0])
    if not found:
        raise AssertionError("not a %s end: %r" % (reason, ends[0]))
    return int(found.group(1))


class Fast_Visit(Visit):
    """A local visit (the status line shows the minutes left) on a clock `speed` times as fast."""

    def __init__(self, inst, speed, minutes=60):
        sample.write_info(inst.varn, node=1, record=0, minutes=minutes, port=0)
        super().__init__(inst, faketime="+0 x%d" % speed, fake_monotonic=True)


class Idle_Warning_Test(unittest.TestCase):
    def test_idle_caller_is_warned_at_14_minutes_and_sent_back_at_15(self):
        inst = harness.sample_install()
        v = Fast_Visit(inst, speed=120)
        v.until(ENTRANCE_PROMPT)
        v.run.wait_sent(IDLE_END, timeout=60)
        self.assertEqual(v.run.wait_exit(timeout=30), 0)
        at_prompt = minutes_when_sent(v.run, PROMPT_SENT)
        at_warning = minutes_when_sent(v.run, WARNING_SENT)
        self.assertIn(at_prompt - at_warning, (14, 15), "the warning comes 14 minutes into the wait")
        self.assertEqual(at_warning - minutes_when_sent(v.run, IDLE_END), 1, "and the end a minute later")
        prompt_at = v.run.raw.index(PROMPT_SENT.encode())
        warning_at = v.run.raw.index(WARNING_SENT.encode())
        between = v.run.raw[prompt_at:warning_at]
        self.assertNotIn(b"\n", between, "the warning takes the prompt's row")
        self.assertTrue(between.endswith(b"\r\x1b[K\x07\x1b[;1;31m  NOTICE:  \x1b[;1;33m"), between[-40:])
        self.assertGreaterEqual(ended_after(inst, "idle limit"), 15)

    def test_a_key_after_the_warning_keeps_the_visit_going(self):
        # Slower: the caller has a real two seconds to answer the warning.
        inst = harness.sample_install()
        v = Fast_Visit(inst, speed=30)
        v.until(ENTRANCE_PROMPT)
        prompt_row = row_of(v.run.screen(), ENTRANCE_PROMPT)
        v.run.wait_for(WARNING, timeout=90)
        v.key(" ")
        v.run.wait_for(ENTRANCE_PROMPT, timeout=10)
        self.assertNotIn("Still there?", v.run.text())
        self.assertEqual(row_of(v.run.screen(), ENTRANCE_PROMPT), prompt_row, "the prompt is back where it was")
        self.assertEqual(v.leave_from_the_entrance(), 0)
        self.assertNotIn(IDLE_END.encode(), v.run.raw)
        ended_after(inst, "normal")


class Time_Notice_Test(unittest.TestCase):
    def test_notices_of_the_last_5_minutes_and_the_last_minute(self):
        inst = harness.sample_install()
        v = Fast_Visit(inst, speed=120, minutes=7)
        v.until(ENTRANCE_PROMPT)
        v.run.wait_sent(TIME_END, timeout=60)
        self.assertEqual(v.run.wait_exit(timeout=30), 0)
        self.assertEqual(minutes_when_sent(v.run, "You have 5 minutes left today."), 5)
        self.assertEqual(minutes_when_sent(v.run, "You have 1 minute left today."), 1)
        screen = screen_when_sent(v.run, TIME_END)
        five = row_of(screen, "NOTICE:  You have 5 minutes left today.")
        one = row_of(screen, "NOTICE:  You have 1 minute left today.")
        # Each notice takes the prompt's row and the prompt comes again under it; the first
        # notice stays above the second.
        self.assertEqual(one, five + 1)
        self.assertIn(ENTRANCE_PROMPT, screen[one + 1], "the prompt again under the notice")
        self.assertIn(TIME_END, screen[one + 2])
        self.assertEqual(sum(ENTRANCE_PROMPT in row for row in screen), 1)
        shown = v.shown(0)
        self.assertEqual(shown.count("minutes left today."), 1)
        self.assertEqual(shown.count("minute left today."), 1)
        self.assertNotIn("Still there?", shown)
        self.assertGreaterEqual(ended_after(inst, "time limit"), 7)


if __name__ == "__main__":
    harness.main()
