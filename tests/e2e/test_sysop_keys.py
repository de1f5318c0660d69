"""The keys of the dialogs, each once, through the sysop commands: Enter presses the focused
button (OK or Yes first), Esc is Cancel or No, Tab, Shift-Tab and the four arrows move the
focus, and O, C, Y and N in either case press their buttons. Cancel at a first question
ends the command with nothing written. Ctrl-U clears a field, a number field takes only
digits and one leading minus, and Ctrl-C ends a command at once, in a plain wait too, with
the terminal given back and the run log saying so."""

import os
import unittest

import harness
import make_sample_host as sample
import sysop_run
from sysop_run import BACK_TAB, CTRL_C, CTRL_U, DOWN, ENTER, ESC, LEFT, RIGHT, TAB, UP, Sysop_Run, read

FIRST_QUESTION = {"INSTALL": "Okay to install", "CONFIG": "Okay to reconfigure", "REMOVE": "Okay to remove"}
AFTER_OK = {"INSTALL": "Enter path to VARN directory:",
            "CONFIG": "Using CANCEL button in a dialog box does NOT cancel",
            "REMOVE": "Un-Install Notice was added to LOGNOW.TXT file."}
SAVE = "Do you wish to SAVE your changes to DREVMOOR.DAT now?"


def snapshot(inst):
    return {d + name: read(d + name) for d in (inst.varn, inst.module) for name in harness.files_in(d)}


def end_of_run(inst, pid):
    """The last line of the run's own lines in the run log, after its mode."""
    mine = [line for line in harness.run_log_lines(inst) if " pid %d " % pid in line]
    return mine[-1].split(": ", 1)[1] if mine else None


class Dialog_Keys(unittest.TestCase):
    def test_each_key_at_a_first_question(self):
        cases = [
            ("INSTALL", ENTER, True),
            ("INSTALL", ESC, False),
            ("CONFIG", "o", True),
            ("REMOVE", "O", True),
            ("CONFIG", "c", False),
            ("REMOVE", "C", False),
            ("INSTALL", TAB + ENTER, False),
            ("CONFIG", BACK_TAB + ENTER, False),
            ("REMOVE", RIGHT + ENTER, False),
            ("INSTALL", LEFT + ENTER, False),
            ("CONFIG", DOWN + ENTER, False),  # Up and Down as Left and Right
            ("REMOVE", UP + ENTER, False),
            ("INSTALL", DOWN + UP + ENTER, True),
        ]
        for word, keys, ok in cases:
            with self.subTest(word=word, keys=keys):
                inst = sysop_run.installation(with_list=True, with_config=True)
                before = snapshot(inst)
                run = Sysop_Run([inst.drevmoor, word], cwd=inst.module)
                run.answer(FIRST_QUESTION[word], keys)
                if ok:
                    run.wait_drawn(AFTER_OK[word])
                    run.hang_up()
                # A command whose terminal went away ends as a stop by SIGHUP.
                self.assertEqual(run.wait_exit(), 129 if ok else 0)
                if not ok:
                    self.assertEqual(snapshot(inst), before)

    def test_each_key_at_a_yes_no_question(self):
        for keys, yes in (("y", True), ("N", False), ("Y", True), ("n", False)):
            with self.subTest(keys=keys):
                inst = sysop_run.installation(with_config=True)
                before = read(inst.module + "DREVMOOR.DAT")
                run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
                run.answers([("Okay to reconfigure", ENTER), ("Using CANCEL button", ENTER),
                             ("Sysop's VARN Name:", ENTER), ("BBS Name:", ENTER),
                             ("Max Visits per Day allowed (MAX(10)", ENTER), (SAVE, keys)])
                run.wait_drawn("DREVMOOR CONFIG Success:" if yes else "DREVMOOR CONFIG Cancelled:")
                run.send(ENTER)
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(read(inst.module + "DREVMOOR.DAT") != before, yes)

    def test_field_keys_tab_and_shift_tab(self):
        inst = sysop_run.installation(with_config=True)
        run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
        run.answers([("Okay to reconfigure", ENTER), ("Using CANCEL button", ENTER),
                     ("Sysop's VARN Name:", "\x7f" * 20 + "Ann" + TAB + ENTER),  # Tab: OK has the focus
                     ("BBS Name:", "Board" + BACK_TAB + ENTER),                 # Shift-Tab: Cancel
                     ("Max Visits per Day allowed (MAX(10)", "\x7f2" + ENTER),
                     (SAVE, ENTER), ("DREVMOOR CONFIG Success:", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(sysop_run.lines(inst.module + "DREVMOOR.DAT")[3:],
                         ["ANN", "SAMPLE HOLLOW BBS", "2"])

    def test_ctrl_u_the_arrows_on_a_fields_buttons_and_a_number_field_of_digits(self):
        inst = sysop_run.installation(with_config=True)
        run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
        run.answers([("Okay to reconfigure", ENTER), ("Using CANCEL button", ENTER),
                     # Ctrl-U clears the default; Tab to OK, Down to Cancel, Up back to OK.
                     ("Sysop's VARN Name:", CTRL_U + "Ann" + TAB + DOWN + UP + ENTER),
                     # Shift-Tab to Cancel, Up to OK, Down back to Cancel: the default stays.
                     ("BBS Name:", "Board" + BACK_TAB + UP + DOWN + ENTER),
                     # One minus in front is taken, and refused as out of range.
                     ("Max Visits per Day allowed (MAX(10)", CTRL_U + "--3" + ENTER),
                     # Letters, a minus after a digit and a point are not taken.
                     ("Enter a whole number from 1 to 10.", CTRL_U + "a1-0.x" + ENTER),
                     (SAVE, ENTER), ("DREVMOOR CONFIG Success:", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(sysop_run.lines(inst.module + "DREVMOOR.DAT")[3:],
                         ["ANN", "SAMPLE HOLLOW BBS", "10"])


class Ctrl_C(unittest.TestCase):
    """Ctrl-C typed on the sysop's terminal, where a run waits."""

    def report_waiting(self):
        inst = harness.sample_install()
        sample.write_igm_players(inst.module, [dict(Real_Name="Tomas Brenner", Varn_Name="Aldric")])
        return inst, "REPORT", [("Displaying data file in 6 seconds", None)]

    def install_at_its_first_question(self):
        return sysop_run.installation(with_list=True), "INSTALL", [("Okay to install", None)]

    def install_in_its_debug_wait(self):
        inst = sysop_run.installation(with_list=True)
        return inst, "INSTALL", [("Okay to install", ENTER), ("Enter path to VARN directory:", inst.varn + ENTER),
                                 ("DREVMOOR INSTALL DEBUG:", ENTER),
                                 ("DEBUG: Testing content of IGMDisplayName", None)]

    def test_ctrl_c_ends_the_command_at_once_and_the_log_says_so(self):
        for name in ("install_at_its_first_question", "install_in_its_debug_wait", "report_waiting"):
            with self.subTest(case=name):
                inst, word, steps = getattr(self, name)()
                # Every plain wait a hundred times as long: only Ctrl-C ends one soon.
                run = Sysop_Run([inst.drevmoor, word], cwd=inst.module, env={"DREV_DELAY_SCALE": "100"})
                for text, keys in steps:
                    if keys is None:
                        run.wait_for(text)
                    else:
                        run.answer(text, keys)
                before = snapshot(inst)
                run.send(CTRL_C)
                self.assertEqual(run.wait_exit(), 130, "128 + SIGINT, as a shell expects of Ctrl-C")
                # Nothing more was written: INSTALL made no copy of VARN's list.
                self.assertEqual(snapshot(inst), before)
                self.assertFalse(os.path.exists(inst.varn + "3RDPARTY.CWI"))
                self.assertRegex(end_of_run(inst, run.child.pid), r"^end: stopped by Ctrl-C \(exit code 130\), after ")
                model = run.screen_model
                self.assertIsNone(model.margins)
                self.assertFalse(model.cursor.hidden)
                attrs = model.cursor.attrs
                self.assertEqual((attrs.fg, attrs.bg, attrs.bold), ("default", "default", False))


if __name__ == "__main__":
    harness.main()
