"""The dialog toolkit on a real pseudo-terminal, through the test program dialog_demo: the
frame, the title, the shadow and the focus as a terminal shows them, a typed answer,
what was under the window coming back, and the terminal given back (its settings and
the cursor) after a normal end and after SIGTERM."""

import os
import signal
import unittest

import harness

DEMO = os.environ.get("DIALOG_DEMO", os.path.join(harness.SOURCE, "build", "tests", "dialog_demo"))


def demo_in_shell(args, directory):
    """A shell that notes the terminal's settings, runs the demo, and notes them again."""
    return harness.in_shell_noting_stty([DEMO] + args, directory)


demo_pid = harness.child_pid
wait_until = harness.wait_until


def window_box(run):
    """Rows and columns (0-based) of the window's corners on the screen."""
    screen = run.screen()
    top = next(r for r, row in enumerate(screen) if "╔" in row)
    bottom = next(r for r, row in enumerate(screen) if "╚" in row)
    return top, bottom, screen[top].index("╔"), screen[top].index("╗")


class Dialogs_On_A_Terminal(unittest.TestCase):
    def test_look_typed_answer_restore_and_the_terminal_given_back(self):
        d = harness.temp_dir()
        run = demo_in_shell(["text", "2", "5", "20", "Sysop's VARN Name:", " Sysop ", "ann", "1"], d)
        run.wait_for("Sysop's VARN Name:")
        # Drawn whole, with the field's cursor shown last.
        wait_until(run, lambda: "Cancel" in run.text() and not run.screen_model.cursor.hidden)
        top, bottom, left, right = window_box(run)
        self.assertEqual((top, left), (1, 4), "row 2, column 5 is the window's top-left corner")
        screen = run.screen()
        self.assertIn(" Sysop ", screen[top])
        self.assertEqual(screen[bottom][left:right + 1], "╚" + "═" * (right - left - 1) + "╝")
        self.assertTrue(all(screen[r][left] == "║" for r in range(top + 1, bottom)))
        self.assertIn("ANN", screen[top + 3], "the default, upper-cased, is the starting text")
        # The shadow: two columns right and one row below, dark grey on black.
        buffer = run.screen_model.buffer
        for r in range(top + 1, bottom + 2):
            for c in (right + 1, right + 2):
                cell = buffer[r][c]
                self.assertEqual((cell.fg, cell.bold, cell.bg), ("black", True, "black"), (r, c))
        # The background line under the shadow keeps its letters.
        line_3 = "background line 3 under the window"
        self.assertLess(right + 2, len(line_3))
        self.assertEqual(screen[2][right + 1:right + 3], line_3[right + 1:right + 3])

        buttons = screen[bottom - 1]
        ok = buttons.index("OK")
        cancel = buttons.index("Cancel")
        self.assertEqual(buffer[bottom - 1][ok].bg, "green", "OK is the default button")
        self.assertNotEqual(buffer[bottom - 1][cancel].bg, "green")

        run.send("xy\t")  # typed letters upper-cased; Tab moves to OK
        # No cursor while a button has the focus.
        wait_until(run, lambda: run.screen_model.cursor.hidden)
        self.assertIn("ANNXY", run.screen()[top + 3])
        run.send("\t")  # to Cancel
        wait_until(run, lambda: run.screen_model.buffer[bottom - 1][cancel].bg == "green")
        self.assertNotEqual(run.screen_model.buffer[bottom - 1][ok].bg, "green")
        run.send("\x1b[Z")  # Shift-Tab back to OK, and Enter presses it
        wait_until(run, lambda: run.screen_model.buffer[bottom - 1][ok].bg == "green")
        run.send("\r")
        run.wait_for("press a key")
        screen = run.rows()
        self.assertEqual(screen[:5], [
            "background line 1 under the window",
            "background line 2 under the window",
            "background line 3 under the window",
            "answer: [ANNXY]",
            "press a key",
        ])
        self.assertFalse(any("═" in row or "║" in row for row in screen), "the window is gone whole")

        run.send(" ")
        run.wait_for("program ended 0")
        self.assertEqual(run.wait_exit(), 0)
        before, after = harness.stty_noted_twice(d)
        self.assertEqual(after, before, "the terminal's settings are back")
        self.assertFalse(run.screen_model.cursor.hidden)
        self.assertEqual(run.screen()[0].rstrip(), "answer: [ANNXY]", "the screen was cleared first")

    def test_sigterm_while_a_dialog_waits_gives_the_terminal_back(self):
        d = harness.temp_dir()
        run = demo_in_shell(["yesno", " DREVMOOR CLEANUP QUERY: ", "Do you wish to SKIP deleting IGM data files?"], d)
        run.wait_for("Do you wish to SKIP")
        # A window of buttons hides the cursor.
        wait_until(run, lambda: "[  Yes   ]" in run.text() and run.screen_model.cursor.hidden)
        top, bottom, left, right = window_box(run)
        # Centred on the 80 x 25 screen with its shadow.
        self.assertLessEqual(abs(left - (80 - (right + 3))), 1)
        self.assertLessEqual(abs(top - (25 - (bottom + 2))), 1)
        buttons = run.screen()[bottom - 1]
        self.assertIn("[  Yes   ]", buttons, "Yes has the focus first")
        os.kill(demo_pid(run.child.pid), signal.SIGTERM)
        run.wait_for("program ended 143")  # 128 + SIGTERM, as a shell tells a stopped program
        self.assertEqual(run.wait_exit(), 0)
        before, after = harness.stty_noted_twice(d)
        self.assertEqual(after, before, "the terminal's settings are back")
        self.assertFalse(run.screen_model.cursor.hidden)
        text = run.text()
        self.assertNotIn("answer:", text, "an unanswered dialog gives no answer")
        self.assertNotIn("╔", text)

    def test_number_refusal_and_cp437_frame_bytes(self):
        run = harness.Run([DEMO, "number", "0", "0", "Max Visits per Day allowed (MAX(10)", " Enter Number ",
                           "10", "1", "10"], env={"DREV_CHARSET": "cp437"})
        run.wait_for("Max Visits per Day allowed (MAX(10)")
        self.assertIn(b"\xc9\xcd\xcd", run.raw)
        self.assertNotIn("╔".encode(), run.raw)
        run.send("\x7f\x7f11\r")
        run.wait_for("Enter a whole number from 1 to 10.")
        run.send("\x7f\r")
        run.wait_for("answer: [1]")
        run.send(" ")
        self.assertEqual(run.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
