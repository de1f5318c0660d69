"""DREVMOOR CONFIG on a pseudo-terminal: Cancel in every prompt keeps its default, Yes
writes the configuration the second line names, No leaves it byte for byte, and the two
missing-file errors end the command with nothing written."""

import os
import unittest

import harness
import sysop_run
from sysop_run import ENTER, ESC, Sysop_Run, lines, read, write_lines

NOTICE = "Using CANCEL button in a dialog box does NOT cancel the Config"
SAVE = "Do you wish to SAVE your changes to DREVMOOR.DAT now?"


def config(inst, igm_path=None, visits="3"):
    return [inst.varn, igm_path or inst.module, "Morgan Stiles", "Gatekeeper", "Sample Hollow", visits]


def start(inst):
    run = Sysop_Run([inst.drevmoor, "config"], cwd=inst.module)
    run.answers([("Okay to reconfigure The Drevmoor Castle v2.30 IGM?", ENTER), (NOTICE, ENTER)])
    return run


class Reconfigure(unittest.TestCase):
    def test_cancel_in_every_prompt_and_yes_writes_the_names_upper_cased_and_5_visits(self):
        inst = sysop_run.installation()
        write_lines(inst.module + "DREVMOOR.DAT", config(inst, visits="9"))
        run = start(inst)
        run.wait_drawn("Sysop's VARN Name:")
        self.assertIn("GATEKEEPER", run.text(), "the current name, upper-cased, is the default")
        run.answers([("Sysop's VARN Name:", "x" + ESC), ("BBS Name:", "x" + ESC)])
        run.wait_drawn("Max Visits per Day allowed (MAX(10)")
        self.assertIn(" 5 ", run.text(), "5 whatever the file holds")
        run.answers([("Max Visits per Day allowed (MAX(10)", "\x7f7" + ESC),
                     (SAVE, "y"), ("The DREVMOOR.DAT file was updated with new Config settings.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT"),
                         [inst.varn, inst.module, "MORGAN STILES", "GATEKEEPER", "SAMPLE HOLLOW", "5"])

    def test_new_answers_and_no_leave_the_file_byte_for_byte(self):
        inst = sysop_run.installation(with_config=True)
        before = read(inst.module + "DREVMOOR.DAT")
        run = start(inst)
        run.answers([("Sysop's VARN Name:", "\x7f" * 20 + "Ann" + ENTER), ("BBS Name:", "Other" + ENTER),
                     ("Max Visits per Day allowed (MAX(10)", "\x7f1" + ENTER), (SAVE, "n"),
                     ("Your DREVMOOR.DAT file was NOT updated, as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(read(inst.module + "DREVMOOR.DAT"), before)

    def test_the_configuration_the_file_names_is_the_one_rewritten(self):
        inst = sysop_run.installation()
        elsewhere = harness.temp_dir() + "/"
        write_lines(inst.module + "DREVMOOR.DAT", config(inst, igm_path=elsewhere))
        before = read(inst.module + "DREVMOOR.DAT")
        write_lines(elsewhere + "DREVMOOR.DAT", config(inst, igm_path=elsewhere) [:3] + ["Ann", "Far Board", "2"])
        run = start(inst)
        run.wait_drawn("Sysop's VARN Name:")
        self.assertIn("ANN", run.text(), "the defaults come from the file read again")
        run.answers([("Sysop's VARN Name:", ENTER), ("BBS Name:", ENTER),
                     ("Max Visits per Day allowed (MAX(10)", ENTER), (SAVE, ENTER),
                     ("Config File Update is completed.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(read(inst.module + "DREVMOOR.DAT"), before)
        self.assertEqual(lines(elsewhere + "DREVMOOR.DAT"),
                         [inst.varn, elsewhere, "MORGAN STILES", "ANN", "FAR BOARD", "5"])

    def test_a_missing_configuration_ends_the_command_and_writes_nothing(self):
        inst = sysop_run.installation()
        elsewhere = harness.temp_dir() + "/"
        cases = [
            (None, "DREVMOOR CONFIG ERROR:",
             "Unable to find DREVMOOR.DAT! Have you installed yet? Searched for: " + inst.module + "DREVMOOR.DAT"),
            (config(inst, igm_path=elsewhere), "DREVMOOR CONFIG ERROR #2:",
             "Unable to find " + elsewhere + "DREVMOOR.DAT! Have you installed the IGM yet?"),
        ]
        for written, title, text in cases:
            with self.subTest(title=title):
                if written:
                    write_lines(inst.module + "DREVMOOR.DAT", written)
                before = harness.files_in(inst.module)
                run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
                run.answer("Okay to reconfigure", ENTER)
                run.wait_drawn(title)
                run.wait_shown(text)
                run.send(ENTER)
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(harness.files_in(inst.module), before)
                self.assertEqual(os.listdir(elsewhere), [])
                if written:
                    self.assertEqual(lines(inst.module + "DREVMOOR.DAT"), written)


if __name__ == "__main__":
    harness.main()
