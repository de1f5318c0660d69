"""A board moved from DOS, on a pseudo-terminal: DRIVES.CFG beside the programs puts drive
C: on the directory that holds the board, and every path written in DOS form finds the
board's files through it: a visit started with /GC:\\BBS\\VARN and a DREVMOOR.DAT of DOS
paths, the editor with a DOS-style DREVEDIT.CFG and its first question, INSTALL, CONFIG
and REMOVE with DOS answers and DOS entries. A drive that DRIVES.CFG does not map, a
missing DRIVES.CFG and a bad line each end the run with one message naming the path, the
drive and the DRIVES.CFG looked for, on the screen and in the run log, and leave every
file of the board as it was, byte for byte."""

import os
import unittest

import harness
import make_sample_host as sample
import sysop_run
from sysop_run import ENTER, ESC, Sysop_Run, lines, read, write_lines
from test_visit import Visit, plain

VARN = "C:\\BBS\\VARN"
MODULE = "C:\\BBS\\MODULE"
DREVMOOR_DAT = [VARN + "\\", MODULE + "\\", "MORGAN STILES", "Gatekeeper", "SAMPLE HOLLOW BBS", "3"]
ALDRIC = dict(Real_Name="Tomas Brenner", Varn_Name="Aldric", Player_Num=0, Visits_Today=1)
INVALID_DRIVE = "error 15 (invalid drive): "


def moved_board(drives=None):
    """A sample installation under <root>/bbs/ (varn/ and module/), with DRIVES.CFG beside
    the programs putting C: on <root> unless drives gives its lines ("{root}" in them stands
    for the root; "none": no DRIVES.CFG at all), and DREVMOOR.DAT holding DOS paths. Gives the
    installation and the root."""
    root = harness.temp_dir()
    inst = harness.sample_install(os.path.join(root, "bbs"))
    inst.drives = inst.module + "DRIVES.CFG"
    if drives is None:
        drives = ["; the board's DOS drives", "", "C: {root}"]
    if drives != "none":
        drives = [line.format(root=root) for line in drives]
    if drives != "none":
        write_lines(inst.drives, drives)
    write_lines(inst.module + "DREVMOOR.DAT", DREVMOOR_DAT)
    inst.door_argv = lambda node=1: [inst.drevmoor, "/N%d" % node, "/G" + VARN]
    return inst, root


def board_files(root):
    """Every file under root with its bytes (the run log aside), to tell that nothing was
    made, changed or deleted."""
    found = {}
    for directory, _, names in os.walk(root):
        for name in names:
            if name != harness.RUN_LOG:
                path = os.path.join(directory, name)
                found[os.path.relpath(path, root)] = read(path)
    return found


def on_screen(run, text):
    """True when text stands on the screen, also when it wraps at the right edge."""
    return text in "".join(run.screen())


class Moved_Board(unittest.TestCase):
    def test_a_visit_started_with_a_dos_path_reads_and_writes_the_boards_files(self):
        inst, root = moved_board()
        before = read(inst.module + "DREVMOOR.DAT")
        elsewhere = harness.temp_dir()  # the current directory: nothing may appear in it
        visit = Visit(inst, cwd=elsewhere)
        visit.enter_castle()
        self.assertEqual(visit.leave(), 0)
        self.assertNotIn(b"Invalid", visit.run.raw, "the DOS paths name this installation: nothing repaired")
        self.assertNotIn(b"Error", visit.run.raw)
        self.assertEqual(read(inst.module + "DREVMOOR.DAT"), before, "kept as the sysop wrote it")
        players = sample.read_igm_players(inst.module)
        self.assertEqual([(p["Varn_Name"], p["Visits_Today"]) for p in players], [("Aldric", 1)])
        self.assertEqual(read(inst.module + "DREVBACK.DAT"), read(inst.module + "DREVPLAY.DAT"))
        self.assertIn("DREVTIME.DAT", os.listdir(inst.module))
        self.assertIn("Aldric", read(inst.module + "DREV-USE.TXT").decode("cp437"))
        self.assertEqual(len(sample.read_info(inst.varn)), 14, "VARN's node file written back")
        self.assertEqual(sample.read_player(inst.varn, 0)["Name"], "Aldric")
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(sorted(os.listdir(root)), ["bbs"])
        self.assertIn('start: player "Aldric" (record 0), 60 minutes left',
                      "\n".join(harness.run_log_lines(inst)))

    def test_the_editor_finds_the_database_through_a_dos_style_drevedit_cfg(self):
        inst, root = moved_board()
        sample.write_igm_players(inst.module, [ALDRIC])
        write_lines(os.path.join(root, "DREVEDIT.CFG"), [MODULE + "\\"])
        run = harness.Run([inst.drevedit], cwd=root)
        run.wait_for("Quit and Save")
        self.assertIn("(2) VARN Name    : Aldric", run.text())
        run.send("c")
        harness.wait_until(run, lambda: "[   OK   ]" in run.text())
        run.send("99\r")
        harness.wait_until(run, lambda: sample.read_igm_players(inst.module)[0]["Gold_Today"] == 99)
        run.send("q")
        run.wait_for("Database Path: " + MODULE + "\\DREVPLAY.DAT")
        run.send("\r")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(root)), ["DREVEDIT.CFG", "bbs"])

    def test_the_editors_first_question_takes_a_dos_answer_and_refuses_an_unmapped_drive(self):
        inst, root = moved_board()
        sample.write_igm_players(inst.module, [ALDRIC])
        cfg = os.path.join(root, "DREVEDIT.CFG")
        run = Sysop_Run([inst.drevedit], cwd=root)
        run.answer("Enter directory path to DrevMoor IGM", "e:\\bbs\\module" + ENTER)
        problem = ("E:\\BBS\\MODULE\\ is on drive E:, which no line of " + inst.drives + " maps")
        run.wait_shown(problem)
        self.assertIn(" DREVEDIT ERROR: ", run.text())
        self.assertFalse(os.path.exists(cfg), "nothing is written for a refused answer")
        run.answers([(" DREVEDIT ERROR: ", ENTER), ("Enter directory path to DrevMoor IGM", "c:\\bbs\\module" + ENTER)])
        run.wait_for("Quit and Save")
        self.assertEqual(read(cfg), b"C:\\BBS\\MODULE\\\r\n", "a DOS answer is kept upper-cased, as typed")
        run.send("q")
        run.wait_for("Credits:")
        run.send("\r")
        self.assertEqual(run.wait_exit(), 0)

    def test_install_config_and_remove_with_dos_answers_and_dos_entries(self):
        inst, root = moved_board()
        os.remove(inst.module + "DREVMOOR.DAT")
        others = ["C:\\BBS\\TAVERN\\TAVERN.EXE /N* /GC:\\BBS\\VARN", "`2The Tavern",
                  "D:\\GAMES\\ARENA.EXE /N*", "`4The Arena"]  # D: is mapped nowhere
        write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS + others)
        news_before = lines(inst.varn + "LOGNOW.TXT")

        # INSTALL: the answers in DOS form, in any letter case.
        sysop_run.install(inst, varn="c:\\bbs\\varn", module="c:\\Bbs\\Module", names=("Morgan Stiles", "Gatekeeper",
                                                                                        "Sample Hollow"))
        entry = inst.drevmoor + " /N* /G" + VARN
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"),
                         sysop_run.COMMENTS + others + [entry, sysop_run.DISPLAY_NAME])
        self.assertEqual(lines(inst.varn + "3RDPARTY.CWI"), sysop_run.COMMENTS + others)
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT"),
                         [VARN + "\\", MODULE + "\\", "MORGAN STILES", "GATEKEEPER", "SAMPLE HOLLOW", "10"])
        self.assertEqual(lines(inst.varn + "LOGNOW.TXT")[:len(news_before) + 2],
                         news_before + [" ", "  `$A mysterious `!Drevmoor Castle `$was discovered in the Forest today."])
        self.assertEqual(sorted(os.listdir(root)), ["bbs"])

        # VARN starts the entry: the visit finds everything as installed and repairs nothing.
        visit = harness.Run(entry.replace("/N*", "/N1").split(" "))
        visit.wait_for("You begin your trip")
        self.assertNotIn(b"Invalid", visit.raw)
        visit.hang_up()
        self.assertEqual(visit.wait_exit(), 0)

        # CONFIG finds the configuration the DOS path of its second line names.
        run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
        run.answers([("Okay to reconfigure The Drevmoor Castle v2.30 IGM?", ENTER),
                     ("Using CANCEL button in a dialog box does NOT cancel the Config", ENTER),
                     ("Sysop's VARN Name:", ESC), ("BBS Name:", ESC), ("Max Visits per Day allowed (MAX(10)", ESC),
                     ("Do you wish to SAVE your changes to DREVMOOR.DAT now?", "y"),
                     ("The DREVMOOR.DAT file was updated with new Config settings.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.module + "DREVMOOR.DAT"),
                         [VARN + "\\", MODULE + "\\", "MORGAN STILES", "GATEKEEPER", "SAMPLE HOLLOW", "5"])

        # REMOVE takes out the entries naming this program, by its path or by a DOS path that
        # maps to it (the DOS board's own DREVMOOR.EXE in any letter case among them), and keeps
        # the rest, the unmapped drive's entry included.
        dos_entries = ["c:\\bbs\\module\\DREVMOOR /N* /GC:\\BBS\\VARN", "`!Drevmoor Castle",
                       "C:\\BBS\\MODULE\\DREVMOOR.EXE /N* /GC:\\BBS\\VARN", "`!The Drevmoor Castle`0 v2.30",
                       "c:\\bbs\\module\\drevmoor.exe /N*", "`!Drevmoor Castle"]
        listed = lines(inst.varn + "3RDPARTY.DAT") + dos_entries
        write_lines(inst.varn + "3RDPARTY.DAT", listed)
        run = Sysop_Run([inst.drevmoor, "REMOVE"], cwd=inst.module)
        run.answers([("Okay to remove The Drevmoor Castle v2.30 IGM?", ENTER),
                     ("Un-Install Notice was added to LOGNOW.TXT file.", ENTER),
                     ("First stage of Drevmoor Castle Un-Install is completed.", ENTER),
                     ("Do you wish to SKIP deleting IGM data files?", "n"),
                     ("Do you want to delete the IGM's Player Database File?", "y")])
        run.wait_shown("The IGM's DREVPLAY.DAT file has been deleted. Used file: " + MODULE + "\\DREVPLAY.DAT")
        run.answer("DREVPLAY.DAT DELETION:", ENTER)
        for question in ("Do you want to delete the Player Database Backup File?",
                         "Do you want to delete the Time/Date Usage File?",
                         "Do you want to delete the Usage Reports File?",
                         "Do you want to delete the IGM Config File?",
                         "Do you want to delete the config file used by DREVEDIT.EXE?"):
            run.answers([(question, "n"), ("was not deleted, as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), sysop_run.COMMENTS + others)
        self.assertEqual(lines(inst.varn + "3RDPARTY.CWR"), listed)
        self.assertEqual(lines(inst.varn + "3RDPARTY.BAK"), listed)
        self.assertNotIn("3RDPARTY.CWI", os.listdir(inst.varn))
        self.assertIn("  `#Sad News`%!! `$The Drevmoor Castle `%disappared during an awesome battle ",
                      lines(inst.varn + "LOGNOW.TXT"))
        self.assertNotIn("DREVPLAY.DAT", os.listdir(inst.module))
        self.assertIn("DREVMOOR.DAT", os.listdir(inst.module))
        self.assertEqual(sorted(os.listdir(root)), ["bbs"])


class Unmapped_Drive(unittest.TestCase):
    """Each run meets a DOS path that DRIVES.CFG cannot map: the one message, and not a byte
    of the board changed."""

    CASES = [
        ("a drive no line maps", ["; only D:", "D: /srv/games"], "which no line of {drives} maps"),
        ("no DRIVES.CFG", "none", "but there is no {drives} to map it"),
        ("a bad line", ["; drives", "C: /srv/dosc", "D:/srv/games"],
         'but line 3 of {drives} is not a drive letter, a colon, blanks and a directory starting with "/"'),
        ("a drive mapped twice", ["C: /srv/dosc", "c: /srv/other"], "but line 2 of {drives} maps drive C: a second time"),
    ]

    def check_untouched(self, inst, root, before, run, path, reason, program="DREVMOOR", sent=1):
        """The run has ended with error 15 and the message, which stays on the screen after
        the end (sent: how often it was written, the caller's copy included); every file is
        as before, and the run log (drevmoor's) holds the message."""
        self.assertEqual(run.exit_code, 15, run.text())
        problem = "%s is on drive C:, %s" % (path, reason.format(drives=inst.drives))
        self.assertTrue(on_screen(run, program + ": " + INVALID_DRIVE + problem), run.text())
        self.assertEqual(run.raw.count(problem.encode("cp437")), sent)
        self.assertEqual(board_files(root), before)
        if program == "DREVMOOR":
            self.assertIn("file " + INVALID_DRIVE + problem, "\n".join(harness.run_log_lines(inst)))

    def test_a_visit_started_with_a_dos_path(self):
        for name, drives, reason in self.CASES:
            with self.subTest(name):
                inst, root = moved_board(drives)
                before = board_files(root)
                elsewhere = harness.temp_dir()
                run = harness.Run(inst.door_argv(), cwd=elsewhere)
                run.wait_exit()
                # The caller is told too, and the line stays on the local screen after the end.
                self.check_untouched(inst, root, before, run, VARN + "\\INFO.1", reason, sent=2)
                self.assertEqual(os.listdir(elsewhere), [])

    def test_the_editor_with_a_dos_style_drevedit_cfg(self):
        name, drives, reason = self.CASES[0]
        inst, root = moved_board(drives)
        sample.write_igm_players(inst.module, [ALDRIC])
        write_lines(os.path.join(root, "DREVEDIT.CFG"), [MODULE + "\\"])
        before = board_files(root)
        run = harness.Run([inst.drevedit], cwd=root)
        run.wait_exit()
        self.check_untouched(inst, root, before, run, MODULE + "\\", reason, program="DREVEDIT")

    def test_config_and_remove_with_dos_paths_in_drevmoor_dat(self):
        for name, drives, reason in self.CASES[:3:2]:
            with self.subTest(name):
                inst, root = moved_board(drives)
                write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS)
                before = board_files(root)
                run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
                run.answer("Okay to reconfigure The Drevmoor Castle v2.30 IGM?", ENTER)
                run.wait_exit()
                self.check_untouched(inst, root, before, run, MODULE + "\\DREVMOOR.DAT", reason)

                run = Sysop_Run([inst.drevmoor, "REMOVE"], cwd=inst.module)
                run.answer("Okay to remove The Drevmoor Castle v2.30 IGM?", ENTER)
                run.wait_exit()
                self.check_untouched(inst, root, before, run, VARN + "\\", reason)

    def test_an_install_answer_is_refused_and_asked_again(self):
        name, drives, reason = self.CASES[0]
        inst, root = moved_board(drives)
        os.remove(inst.module + "DREVMOOR.DAT")
        before = board_files(root)
        problem = "C:\\BBS\\VARN\\ is on drive C:, " + reason.format(drives=inst.drives)
        run = Sysop_Run([inst.drevmoor, "INSTALL"], cwd=inst.module)
        run.answers(sysop_run.install_steps(inst, varn="c:\\bbs\\varn")[:3])
        run.wait_shown(problem)
        self.assertIn("DREVMOOR INSTALL ERROR:", run.text())
        run.answer("DREVMOOR INSTALL ERROR:", ENTER)
        run.wait_drawn("Enter path to VARN directory:")
        run.send("\x03")  # Ctrl-C ends the command
        self.assertEqual(run.wait_exit(), 130)
        self.assertEqual(board_files(root), before)
        self.assertIn("answer refused: " + problem, "\n".join(harness.run_log_lines(inst)))


def hang_up_at_the_start(argv, cwd):
    """A visit brought to its first screens and hung up: what it sent."""
    run = harness.Run(argv, cwd=cwd)
    run.wait_for("You begin your trip")
    run.hang_up()
    assert run.wait_exit() == 0
    return run.raw


class Dos_Paths_At_Their_Edges(unittest.TestCase):
    def test_a_varn_directory_at_a_drives_root_is_that_drives_directory(self):
        for answer, stored in (("d:\\", "D:\\"), ("D:", "D:"), ("d:/", "D:\\")):
            with self.subTest(answer=answer):
                inst, root = moved_board(["C: {root}", "D: {root}/bbs/varn"])  # VARN at the root of D:
                os.remove(inst.module + "DREVMOOR.DAT")
                write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS)
                # The module's directory typed with slashes and no root after the letter.
                sysop_run.install(inst, varn=answer, module="C:BBS/MODULE")
                entry = lines(inst.varn + "3RDPARTY.DAT")[-2]
                self.assertEqual(entry, inst.drevmoor + " /N* /GD:")
                self.assertEqual(lines(inst.module + "DREVMOOR.DAT")[:2], [stored, MODULE + "\\"])
                config = read(inst.module + "DREVMOOR.DAT")
                # VARN starts the entry, and the drive's root with its backslash names the same
                # directory: nothing is repaired, the file is left byte for byte, from anywhere.
                for g in ("/GD:", "/GD:\\", "/Gd:/"):
                    elsewhere = harness.temp_dir()
                    sent = hang_up_at_the_start([inst.drevmoor, "/N1", g], elsewhere)
                    self.assertNotIn(b"Invalid", sent, g)
                    self.assertNotIn(b"Error", sent, g)
                    self.assertEqual(read(inst.module + "DREVMOOR.DAT"), config, g)
                    self.assertEqual(os.listdir(elsewhere), [])

    def test_a_repair_never_writes_an_empty_directory(self):
        # "/G" with no directory (or one of 3 characters that is no drive's root): VARN's files
        # are looked for in the current directory, which the repair stores in full.
        for g in ("/G", "/Gab"):
            with self.subTest(g=g):
                inst, root = moved_board()
                write_lines(inst.module + "DREVMOOR.DAT", ["C:\\OLD\\VARN\\"] + DREVMOOR_DAT[1:])
                run = harness.Run([inst.drevmoor, "/N1", g], cwd=inst.varn)
                run.wait_for("IGM Config File rewritten to use corrected VARN Path.")
                self.assertIn("VARN Path reset to:  " + inst.varn, plain(run.raw))
                run.send(" ")  # its MORE
                run.wait_for("You begin your trip")
                run.hang_up()
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(lines(inst.module + "DREVMOOR.DAT")[:2], [inst.varn, MODULE + "\\"])
                config = read(inst.module + "DREVMOOR.DAT")
                sent = hang_up_at_the_start([inst.drevmoor, "/N1", g], inst.varn)
                self.assertNotIn(b"Invalid", sent, "stored so, it is the directory in use")
                self.assertEqual(read(inst.module + "DREVMOOR.DAT"), config)

    def test_files_saved_on_dos_or_by_hand_read_as_what_they_say(self):
        inst, root = moved_board()
        bom = b"\xef\xbb\xbf"
        with open(inst.drives, "wb") as f:
            f.write(bom + ("; saved on DOS\r\n  C: %s  \r\n" % root).encode())
        with open(inst.module + "DREVMOOR.DAT", "wb") as f:
            f.write(bom + b"  C:\\BBS\\VARN\\ \r\n\tC:\\BBS\\MODULE\\\r\nMORGAN STILES\r\n Gatekeeper \r\n"
                          b"SAMPLE HOLLOW BBS\r\n 3 \r\n")
        config = read(inst.module + "DREVMOOR.DAT")
        sent = hang_up_at_the_start(inst.door_argv(), harness.temp_dir())
        self.assertNotIn(b"Invalid", sent)
        self.assertEqual(read(inst.module + "DREVMOOR.DAT"), config, "nothing to repair")

        sample.write_igm_players(inst.module, [ALDRIC])
        with open(os.path.join(root, "DREVEDIT.CFG"), "wb") as f:
            f.write(bom + b" c:/bbs/module/ \r\n")
        run = harness.Run([inst.drevedit], cwd=root)
        run.wait_for("(2) VARN Name    : Aldric")
        run.send("q")
        run.wait_for("Database Path: " + MODULE + "\\DREVPLAY.DAT")
        run.send("\r")
        self.assertEqual(run.wait_exit(), 0)


TYPO = " ; the board's drive"  # a comment after the directory: part of it, a directory that is not there


class Drive_Places(unittest.TestCase):
    """A file named with a drive letter that is missing: its Linux path and the DRIVES.CFG
    line that mapped the drive, in the run log and, once the run has ended, on the terminal;
    the caller's screen and the boxes keep their own texts."""

    def place(self, inst, name, native, directory, missing_directory=False):
        """How the messages tell where the name lies: its Linux path, and the line (the third
        of DRIVES.CFG) that put drive C: on directory."""
        text = "%s is %s: drive C: is %s, by line 3 of %s (\"C: %s\")" % (name, native, directory, inst.drives,
                                                                          directory)
        return text + (", a directory that does not exist" if missing_directory else "")

    def test_a_visit_that_cannot_find_the_node_file_names_where_it_looked(self):
        inst, root = moved_board(["; the board's DOS drives", "", "C: {root}" + TYPO])
        before = board_files(root)
        err = os.path.join(harness.temp_dir(), "err")
        for stderr in ("the terminal", "a file"):
            with self.subTest(stderr=stderr):
                argv = inst.door_argv()
                if stderr == "a file":
                    argv = ["/bin/sh", "-c", 'exec "$@" 2> "$E"', "sh"] + argv
                run = harness.Run(argv, cwd=harness.temp_dir(), env={"E": err})
                self.assertEqual(run.wait_exit(), 0)
                # The caller is told what VARN's DOS path says, as ever.
                self.assertIn(b"ERROR: Error1 opening " + VARN.encode() + b"\\INFO.1 File, screaching to program halt!",
                              run.raw)
                told = "error 3 (path not found): " + self.place(inst, VARN + "\\INFO.1", root + TYPO + "/BBS/VARN/INFO.1",
                                                                   root + TYPO, missing_directory=True)
                if stderr == "the terminal":
                    # After the end, where no clear wipes it.
                    self.assertTrue(on_screen(run, "DREVMOOR: " + told), run.text())
                    self.assertGreater(run.raw.rindex(told.encode()), run.raw.rindex(b"\x1b[2J"))
                else:
                    self.assertEqual(harness.read_text(err), "", "a standard error that is no terminal gets none")
                mine = [line for line in harness.run_log_lines(inst) if " pid %d visit: " % run.child.pid in line]
                self.assertEqual([line.split(" visit: ", 1)[1] for line in mine][1:3],
                                 [told, "error: Error1 opening " + VARN + "\\INFO.1 File, screaching to program halt!"])
                self.assertEqual(board_files(root), before)

    def test_a_file_error_on_a_mapped_drive_names_the_line_that_mapped_it(self):
        inst, root = moved_board()
        os.remove(inst.varn + "PLAYER.DAT")
        run = harness.Run(inst.door_argv(), cwd=harness.temp_dir())
        self.assertEqual(run.wait_exit(), 2)
        told = "error 2 (file not found): " + self.place(inst, VARN + "\\PLAYER.DAT", inst.varn + "PLAYER.DAT", root)
        self.assertTrue(on_screen(run, "DREVMOOR: error 2 (file not found) read " + inst.varn + "PLAYER.DAT"), run.text())
        self.assertTrue(on_screen(run, "DREVMOOR: " + told), run.text())
        self.assertTrue(any(line.endswith(told) for line in harness.run_log_lines(inst)))

    def test_install_adds_where_it_looked_for_varn_exe_to_its_box(self):
        inst, root = moved_board(["; the board's DOS drives", "", "C: {root}" + TYPO])
        os.remove(inst.module + "DREVMOOR.DAT")
        before = board_files(root)
        run = Sysop_Run([inst.drevmoor, "INSTALL"], cwd=inst.module)
        run.answers(sysop_run.install_steps(inst, varn="C:\\BBS\\VARN")[:3])
        native = root + TYPO + "/BBS/VARN/VARN.EXE"
        place = self.place(inst, VARN + "\\VARN.EXE", native, root + TYPO, missing_directory=True)
        mapping = place.split(native + ": ", 1)[1]
        # The box's own text first, then where it looked.
        run.wait_shown("VARN.EXE does not exist in that directory. You MUST use a directory path that contains the "
                       "VARN game files! Looked for: " + native + " (" + mapping + ")")
        run.answer("DREVMOOR INSTALL ERROR:", ENTER)
        run.wait_drawn("Enter path to VARN directory:")
        run.send(sysop_run.CTRL_C)
        self.assertEqual(run.wait_exit(), 130)
        self.assertTrue(any(line.endswith("error 2 (file not found): " + place) for line in harness.run_log_lines(inst)))
        self.assertNotIn(b"DREVMOOR: error 2", run.raw, "the box told it: nothing more at the end")
        self.assertEqual(board_files(root), before)

    def test_the_editor_names_where_it_looked_for_the_database(self):
        inst, root = moved_board(["; the board's DOS drives", "", "C: {root}" + TYPO])
        write_lines(os.path.join(root, "DREVEDIT.CFG"), [MODULE + "\\"])
        before = board_files(root)
        run = harness.Run([inst.drevedit], cwd=root)
        self.assertEqual(run.wait_exit(), 0)
        place = self.place(inst, MODULE + "\\DREVPLAY.DAT", root + TYPO + "/BBS/MODULE/DREVPLAY.DAT", root + TYPO,
                           missing_directory=True)
        self.assertTrue(on_screen(run, "DREVEDIT: error 2 (file not found): " + place), run.text())
        self.assertTrue(on_screen(run, "DREVEDIT looked for this file, which was not found:"), run.text())
        self.assertEqual(board_files(root), before)


class Dos_Boards_Own_Entry(unittest.TestCase):
    def test_install_tells_of_the_entry_listed_already_before_it_adds_another(self):
        inst, root = moved_board()
        os.remove(inst.module + "DREVMOOR.DAT")
        dos_entry = ["C:\\BBS\\MODULE\\DREVMOOR.EXE /N* /GC:\\BBS\\VARN", "`!The Drevmoor Castle`0 v2.30"]
        write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS + dos_entry)
        before = board_files(root)
        notice = (VARN + "\\3RDPARTY.DAT already lists this IGM: " + dos_entry[0] +
                  " INSTALL adds one more entry at its end; DREVMOOR REMOVE takes out every one. "
                  "Press Ctrl-C now to stop with nothing changed.")
        run = Sysop_Run([inst.drevmoor, "INSTALL"], cwd=inst.module)
        run.answers(sysop_run.install_steps(inst, varn="C:\\BBS\\VARN", module=MODULE)[:3])
        run.wait_shown(notice)
        self.assertIn("DREVMOOR INSTALL NOTICE:", run.text())
        run.send(sysop_run.CTRL_C)
        self.assertEqual(run.wait_exit(), 130)
        self.assertEqual(board_files(root), before)
        self.assertTrue(any(line.endswith("INSTALL: listed already: " + dos_entry[0])
                            for line in harness.run_log_lines(inst)))

        # Twice adds twice, as ever; REMOVE then takes out both.
        sysop_run.install(inst, varn="C:\\BBS\\VARN", module=MODULE, listed=True)
        entry = inst.drevmoor + " /N* /G" + VARN
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), sysop_run.COMMENTS + dos_entry + [entry, sysop_run.DISPLAY_NAME])
        run = Sysop_Run([inst.drevmoor, "REMOVE"], cwd=inst.module)
        run.answers([("Okay to remove", ENTER), ("Un-Install Notice was added", ENTER),
                     ("First stage of Drevmoor Castle Un-Install is completed.", ENTER),
                     ("Do you wish to SKIP deleting IGM data files?", "y"), ("SKIPPED as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(lines(inst.varn + "3RDPARTY.DAT"), sysop_run.COMMENTS)


if __name__ == "__main__":
    harness.main()
