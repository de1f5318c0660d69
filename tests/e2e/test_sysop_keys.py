"""The keys of the dialogs, each once, through the sysop commands: Enter presses the focused
button (OK or Yes first), Esc is Cancel or No, Tab, Shift-Tab and the arrows move the
focus, and O, C, Y and N in either case press their buttons. Cancel at a first question
ends the command with nothing written."""

import unittest

import harness
import sysop_run
from sysop_run import BACK_TAB, ENTER, ESC, LEFT, RIGHT, TAB, Sysop_Run, read

FIRST_QUESTION = {"INSTALL": "Okay to install", "CONFIG": "Okay to reconfigure", "REMOVE": "Okay to remove"}
AFTER_OK = {"INSTALL": "Enter path to VARN directory:",
            "CONFIG": "Using CANCEL button in a dialog box does NOT cancel",
            "REMOVE": "Un-Install Notice was added to LOGNOW.TXT file."}
SAVE = "Do you wish to SAVE your changes to DREVMOOR.DAT now?"


def snapshot(inst):
    return {d + name: read(d + name) for d in (inst.varn, inst.module) for name in harness.files_in(d)}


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
                self.assertEqual(run.wait_exit(), 0)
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


if __name__ == "__main__":
    harness.main()
