"""DREVMOOR INSTALL on a pseudo-terminal: the dialogs and the debug lines as the screen
shows them, VARN's list of add-on programs with the module's entry, the configuration, the
news, the copy of the list before the change, the refused directories, and the entry then
started as VARN starts it."""

import os
import unittest

import harness
import sysop_run
from sysop_run import ENTER, Sysop_Run, lines, read


class Install(unittest.TestCase):
    def test_install_without_the_list_and_the_news_makes_both_and_writes_everything(self):
        inst = sysop_run.installation(with_news=False)
        run = Sysop_Run([inst.drevmoor, "install"], cwd=inst.module)
        steps = sysop_run.install_steps(inst, new_list=True, new_news=True, visits=7,
                                        names=("Morgan Stiles", "Gate Keeper", "Sample Hollow"))
        run.answers(steps[:3])
        # The debug lines are written on the console once the debug box has gone.
        run.wait_drawn("Include version data")
        self.assertEqual(run.rows()[:4], [
            "  DEBUG: Testing content of IGMDisplayName and IGMCmdLine.",
            "  IgmCmdLine: " + inst.drevmoor + " /N* /G",
            "  IgmDisplayName: " + sysop_run.DISPLAY_NAME,
            "  Varn_Path: " + inst.varn,
        ])
        # Every question comes first; the missing list is told of when it is made.
        run.answers(steps[3:10])
        run.wait_drawn("DREVMOOR INSTALL ERROR:")
        run.wait_drawn("VARN Path used:  " + inst.varn)  # the window's last line: it is whole
        self.assertIn("Unable to find " + inst.varn + "3RDPARTY.DAT file!", run.text())
        self.assertIn("VARN Path used:  " + inst.varn, run.text())
        run.answers(steps[10:13])
        run.wait_drawn("LOGNOW.TXT file!")
        entry = sysop_run.entry_line(inst)
        # The entry's debug lines are written before the news box opens over them.
        rows = run.rows()
        line_1 = "  Data_Line1: " + entry  # wider than the screen: it goes on in the next row
        block = rows.index("  DEBUG: Lines written to 3rdparty.dat are as follows:")
        self.assertEqual(rows[block + 1], line_1[:80])
        self.assertTrue(rows[block + 2].startswith(line_1[80:] + " "), rows[block + 2])
        run.answers(steps[13:-1])
        # Under the last window the screen is whole: both blocks of debug lines above it.
        run.wait_drawn("Drevmoor Castle IGM Install Completed")
        screen = run.rows()
        self.assertEqual(screen[4:9], ["", "  DEBUG: Lines written to 3rdparty.dat are as follows:",
                                       line_1[:80], line_1[80:], "  Data_Line2: " + sysop_run.DISPLAY_NAME])
        self.assertIn("DREVMOOR INSTALL SUCCESS:", screen[9])
        run.answers(steps[-1:])
        self.assertEqual(run.wait_exit(), 0)

        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"),
                         sysop_run.COMMENTS + [entry, sysop_run.DISPLAY_NAME])
        self.assertEqual(lines(inst.varn + "3RDPARTY.CWI"), sysop_run.COMMENTS, "the list as it was")
        # Native paths keep their letter case; the names are upper-cased.
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT"),
                         [inst.varn, inst.module, "MORGAN STILES", "GATE KEEPER", "SAMPLE HOLLOW", "7"])
        self.assertEqual(lines(inst.varn + "LOGNOW.TXT"), sysop_run.NEWS_HEADER + [
            " ",
            "  `$A mysterious `!Drevmoor Castle `$was discovered in the Forest today.",
            "  `%Its haunted so watch out for haunts while you explore it.",
            "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-",
        ])
        self.assertEqual(sorted(os.listdir(inst.varn)), ["3RDPARTY.CWI", "3RDPARTY.DAT", "INFO.1", "LOGNOW.TXT",
                                                         "MARRAGE.DAT", "PLAYER.DAT", "VARN.EXE"])
        self.assertEqual(sorted(os.listdir(inst.module)), ["DMDEBUG.TXT", "DREVMOOR.DAT", "drevedit", "drevmoor"])

        # VARN starts the entry with the node in place of "*": the visit finds everything as
        # it was installed and repairs nothing.
        argv = entry.replace("/N*", "/N1").split(" ")
        visit = harness.Run(argv)
        visit.wait_for("You begin your trip")
        self.assertNotIn(b"Invalid", visit.raw)
        visit.hang_up()
        self.assertEqual(visit.wait_exit(), 0)

    def test_install_twice_adds_the_entry_twice_and_keeps_the_rest_of_the_list(self):
        inst = sysop_run.installation(with_list=True, with_config=True)
        other = ["/opt/boards/tavern/tavern /N* /G/opt/boards/varn", "`2The Tavern"]
        sysop_run.write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS + other)
        news_before = read(inst.varn + "LOGNOW.TXT")
        sysop_run.install(inst)
        after_first = read(inst.varn + "3RDPARTY.DAT")
        sysop_run.install(inst, version=False, names=("Ann Other", "Ann", "Other Board"), visits=1, listed=True)

        entry = sysop_run.entry_line(inst)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), sysop_run.COMMENTS + other + [
            entry, sysop_run.DISPLAY_NAME, entry, "`!Drevmoor Castle"])
        self.assertEqual(read(inst.varn + "3RDPARTY.CWI"), after_first)
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT"),
                         [inst.varn, inst.module, "ANN OTHER", "ANN", "OTHER BOARD", "1"])
        news = read(inst.varn + "LOGNOW.TXT")
        self.assertTrue(news.startswith(news_before))
        self.assertEqual(news.count(b"A mysterious"), 2)

    def test_the_old_configuration_goes_only_once_the_new_one_is_written(self):
        inst = sysop_run.installation(with_list=True, with_config=True)
        before = read(inst.module + "DREVMOOR.DAT")
        list_before = read(inst.varn + "3RDPARTY.DAT")
        # The sysop stops at the last questions: nothing is changed yet.
        run = Sysop_Run([inst.drevmoor, "INSTALL"], cwd=inst.module)
        run.answers(sysop_run.install_steps(inst)[:9])
        run.wait_drawn("Max Visits per Day allowed")
        run.send("\x03")  # Ctrl-C
        self.assertEqual(run.wait_exit(), 130)
        self.assertEqual(read(inst.module + "DREVMOOR.DAT"), before)
        self.assertEqual(read(inst.varn + "3RDPARTY.DAT"), list_before)
        self.assertFalse(os.path.exists(inst.varn + "3RDPARTY.CWI"))
        # Installed for a copy of the program elsewhere: the configuration goes there, and the
        # one beside this program is deleted after it.
        elsewhere = harness.temp_dir() + "/"
        with open(elsewhere + "DREVMOOR", "wb") as f:
            f.write(b"a copy of the program")
        sysop_run.install(inst, module=elsewhere)
        self.assertFalse(os.path.exists(inst.module + "DREVMOOR.DAT"))
        self.assertEqual(lines(elsewhere + "DREVMOOR.DAT")[:2], [inst.varn, elsewhere])

    def test_directories_without_their_program_are_refused_and_asked_again(self):
        inst = sysop_run.installation(with_list=True)
        root = os.path.dirname(inst.varn.rstrip("/"))
        # A relative answer is the full path of the directory it names from here: "VARN" from
        # the installation's root is its varn/, whatever the letter case.
        run = Sysop_Run([inst.drevmoor, "INSTALL"], cwd=root)
        run.answers([
            ("Okay to install", ENTER),
            ("Enter path to VARN directory:", inst.module + ENTER),
            ("DREVMOOR INSTALL DEBUG:", ENTER),
            ("VARN.EXE does not exist in that directory.", ENTER),
            ("Enter path to VARN directory:", " VARN " + ENTER),
            ("DREVMOOR INSTALL DEBUG:", ENTER),
        ])
        run.wait_drawn("Include version data")
        self.assertIn("  Varn_Path: " + inst.varn, run.rows())
        run.answers([
            ("Include version data", "y"),
            ("Version data was included", ENTER),
            ("Enter path to IGM directory:", inst.varn + ENTER),
            ("DREVMOOR.EXE does not exist in that directory.", ENTER),
            # The program is found whatever the letter case; a native path is kept as typed.
            ("Enter path to IGM directory:", inst.module.upper() + ENTER),
        ] + sysop_run.install_steps(inst)[-6:])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT")[-2:], [sysop_run.entry_line(inst), sysop_run.DISPLAY_NAME])
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT")[:2], [inst.varn, inst.module.upper()])

    def test_relative_answers_and_blanks_are_stored_as_full_paths_a_visit_finds_from_anywhere(self):
        inst = sysop_run.installation(with_list=True)
        # Run from the module directory: "../varn" and "." are VARN's and the module's.
        sysop_run.install(inst, varn=" ../VARN ", module=".",
                          names=(" Morgan Stiles ", "Gatekeeper\t", "  Sample Hollow"))
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT"),
                         [inst.varn, inst.module, "MORGAN STILES", "GATEKEEPER", "SAMPLE HOLLOW", "10"])
        entry = lines(inst.varn + "3RDPARTY.DAT")[-2]
        self.assertEqual(entry, sysop_run.entry_line(inst))
        config = read(inst.module + "DREVMOOR.DAT")
        elsewhere = harness.temp_dir()
        visit = harness.Run(entry.replace("/N*", "/N1").split(" "), cwd=elsewhere)
        visit.wait_for("You begin your trip")
        self.assertNotIn(b"Invalid", visit.raw)
        visit.hang_up()
        self.assertEqual(visit.wait_exit(), 0)
        self.assertEqual(read(inst.module + "DREVMOOR.DAT"), config)
        self.assertEqual(os.listdir(elsewhere), [])


if __name__ == "__main__":
    harness.main()
