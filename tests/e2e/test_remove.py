"""DREVMOOR REMOVE on a pseudo-terminal: the module's entries taken out of VARN's list and
nothing else, the copies of the list before, the farewell in the news, the data files
deleted exactly as answered, a kill while the list is rewritten, and the errors."""

import os
import unittest

import harness
import make_sample_host as sample
import sysop_run
from sysop_run import ENTER, ESC, Sysop_Run, lines, read, write_lines

FAREWELL = [
    " ",
    "  `#Sad News`%!! `$The Drevmoor Castle `%disappared during an awesome battle ",
    "  `%between two ancient wizards.  Some warriors were trapped inside ",
    "  `%when it happened.  No one knows what happened to them. ",
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-",
]
DATA_FILES = ["DREVPLAY.DAT", "DREVBACK.DAT", "DREVTIME.DAT", "DREV-USE.TXT", "DREVMOOR.DAT", "DREVEDIT.CFG"]
SKIP_QUESTION = "Do you wish to SKIP deleting IGM data files?"


def the_list(inst):
    """A list with comments, other programs (one of them a module program at another path,
    one whose path only ends like ours, one a comment naming ours) and two entries of ours."""
    ours = sysop_run.entry_line(inst)
    return [
        sysop_run.COMMENTS[0],
        "/opt/boards/tavern/tavern /N* /G/opt/varn",
        "`2The Tavern",
        ours,
        sysop_run.DISPLAY_NAME,
        ";old entry: " + inst.drevmoor + " /N* /G/old/varn",
        "/srv" + inst.drevmoor + " /N* /G" + inst.varn,
        "`!Drevmoor Castle elsewhere",
        ours.upper(),
        "`!Drevmoor Castle",
        "/opt/boards/arena/arena /N*",
        "`4The Arena " + "x" * 300,
    ], [0, 1, 2, 5, 6, 7, 10, 11]


def start(inst, env=None):
    run = Sysop_Run([inst.drevmoor, "REMOVE"], cwd=inst.module, env=env)
    run.answer("Okay to remove The Drevmoor Castle v2.30 IGM?", ENTER)
    return run


def first_stage(run):
    run.answers([("Un-Install Notice was added to LOGNOW.TXT file.", ENTER),
                 ("First stage of Drevmoor Castle Un-Install is completed.", ENTER)])


class Remove(unittest.TestCase):
    def test_remove_takes_out_only_the_module_entries_and_deletes_the_files_answered_yes(self):
        inst = sysop_run.installation(with_config=True)
        listed, kept = the_list(inst)
        write_lines(inst.varn + "3RDPARTY.DAT", listed)
        write_lines(inst.varn + "3RDPARTY.CWI", ["left by INSTALL"])
        news_before = lines(inst.varn + "LOGNOW.TXT")
        for name in DATA_FILES[:4] + DATA_FILES[5:] + ["DMDEBUG.TXT"]:
            write_lines(inst.module + name, ["data of " + name])

        run = start(inst)
        first_stage(run)
        run.answers([
            (SKIP_QUESTION, "N"),
            ("Do you want to delete the IGM's Player Database File?", "y"),
            ("The IGM's DREVPLAY.DAT file has been deleted.", ENTER),
            ("Do you want to delete the Player Database Backup File?", "n"),
            ("Your DREVBACK.DAT file was not deleted, as requested.", ENTER),
            ("Do you want to delete the Time/Date Usage File?", "Y"),
            ("The IGM's DREVTIME.DAT file has been deleted.", ENTER),
            ("Do you want to delete the Usage Reports File?", ESC),
            ("Your DREV-USE.TXT file was not deleted, as requested.", ENTER),
            ("Do you want to delete the IGM Config File?", ENTER),
        ])
        run.wait_drawn("The IGM's DREVMOOR.DAT file has been deleted.")
        self.assertIn("Usage Report DELETION:", run.raw.decode("utf-8", "replace"))
        self.assertIn("Used file:  " + inst.module + "DREVMOOR.DAT", run.text())
        run.answers([("The IGM's DREVMOOR.DAT file has been deleted.", ENTER),
                     ("Do you want to delete the config file used by DREVEDIT.EXE?", "y")])
        run.wait_drawn("The IGM's DREVEDIT.CFG file has been deleted.")
        self.assertIn("Used file:  " + inst.module + "DREVEDIT.CFG", run.text())
        run.send(ENTER)
        self.assertEqual(run.wait_exit(), 0)

        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), [listed[i] for i in kept])
        for copy in ("3RDPARTY.CWR", "3RDPARTY.BAK"):
            self.assertEqual(lines(inst.varn + copy), listed, copy)
        self.assertEqual(lines(inst.varn + "LOGNOW.TXT"), news_before + FAREWELL)
        self.assertEqual(sorted(os.listdir(inst.varn)),
                         ["3RDPARTY.BAK", "3RDPARTY.CWR", "3RDPARTY.DAT", "INFO.1", "LOGNOW.TXT", "MARRAGE.DAT",
                          "PLAYER.DAT", "VARN.EXE"])
        self.assertEqual(sorted(os.listdir(inst.module)),
                         ["DMDEBUG.TXT", "DREV-USE.TXT", "DREVBACK.DAT", "drevedit", "drevmoor"])

    def test_missing_list_and_news_are_made_and_skipping_the_clean_up_deletes_nothing(self):
        inst = sysop_run.installation(with_config=True, with_news=False)
        before = harness.files_in(inst.module)
        run = start(inst)
        run.answers([("DREVMOOR UNINSTALL ERROR #2:", ENTER), ("A new 3RDPARTY.DAT file has been created", ENTER),
                     ("Creating a new VARN Daily News file.", ENTER), ("A new LOGNOW.TXT file has been created", ENTER)])
        first_stage(run)
        run.answers([(SKIP_QUESTION, "y"), ("The IGM data files deletion process was SKIPPED as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), sysop_run.COMMENTS)
        self.assertEqual(lines(inst.varn + "LOGNOW.TXT"), sysop_run.NEWS_HEADER + FAREWELL)
        self.assertEqual(harness.files_in(inst.module), before)

    def test_a_kill_while_the_list_is_rewritten_leaves_the_old_list_whole(self):
        inst = sysop_run.installation(with_config=True)
        listed, kept = the_list(inst)
        write_lines(inst.varn + "3RDPARTY.DAT", listed)
        before = read(inst.varn + "3RDPARTY.DAT")
        run = start(inst, env={"DREV_FAULT": "kill-before-rename:3rdparty.dat"})
        run.wait_exit()
        self.assertEqual(run.child.signalstatus, 9)
        self.assertEqual(read(inst.varn + "3RDPARTY.DAT"), before)
        # The next removal finds the lock the killed one left, takes it once it is stale and
        # writes the new list.
        run = start(inst)
        first_stage(run)
        run.answers([(SKIP_QUESTION, "y"), ("SKIPPED as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), [listed[i] for i in kept])
        self.assertEqual([name for name in os.listdir(inst.varn) if name.startswith("3RDPARTY.DA")],
                         ["3RDPARTY.DAT"])

    def test_a_module_directory_that_is_gone_does_not_stop_the_removal(self):
        inst = sysop_run.installation(with_config=True)
        gone = harness.temp_dir() + "/gone/"
        sample.write_config(inst.module, inst.varn, gone)
        write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS + [sysop_run.entry_line(inst),
                                                                       sysop_run.DISPLAY_NAME])
        run = start(inst)
        first_stage(run)
        run.answers([(SKIP_QUESTION, "y"), ("SKIPPED as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), sysop_run.COMMENTS)

    def test_without_a_configuration_beside_the_program_nothing_changes(self):
        inst = sysop_run.installation(with_list=True)
        varn_before = {name: read(inst.varn + name) for name in os.listdir(inst.varn)}
        run = start(inst)
        run.wait_drawn("DREVMOOR UNINSTALL ERROR #1:")
        run.wait_shown("Searched for file:  DREVMOOR.DAT")
        shown = [row.strip(" ║") for row in run.screen()]
        self.assertIn("Directory Path:  " + inst.module, shown)
        self.assertIn("Searched for file:  DREVMOOR.DAT", shown)
        run.send(ENTER)
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual({name: read(inst.varn + name) for name in os.listdir(inst.varn)}, varn_before)


if __name__ == "__main__":
    harness.main()
