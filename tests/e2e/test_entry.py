"""DREVMOOR's start: the usage screen, the command words in any letter case, a mistyped word
that gets the usage screen, and door mode chosen by any other first word with the node; the
options a sysop used to Linux tries first (the help, the version, an unknown option), and a
command word started without a terminal."""

import glob
import os
import re
import shutil
import subprocess
import unittest

import harness
import make_sample_host
import sysop_run

USAGE = [
    " ",
    "  You are using DREVMOOR.EXE v2.30.",
    " ",
    "  DREVMOOR ERROR:  Invalid command line usage!",
    " ",
    "    Valid Command Lines:",
    "  DREVMOOR INSTALL - (First time setup/config)",
    "  DREVMOOR CONFIG  - (Change Sysop Handle )",
    "  DREVMOOR REMOVE  - (Remove/Uninstall program",
    "  DREVMOOR REPORT  - (Create/Update Customer Activity Report)",
    "  Note: The IGM will automatically display the report on-screen.",
    " ",
    "  DREVMOOR.EXE /N(node#) /G(path to VARN.EXE)",
    "  -------------------------------------------",
    "  -- (IGM Mode - see 3rdParty.dat)",
    " ",
    "    Example Usage:",
    "  DREVMOOR Install",
    "  DREVMOOR.EXE /N1 /GC:\\INTERNET\\VARN",
    " ",
    "  WARNING:  Do NOT try to run this IGM outside of a VARN Game!!",
    "  You can ONLY do that with commands like INSTALL and REPORT!!",
    " ",
    "  Press any key to carry onward",
]


def lone_copy():
    """The program alone in a fresh directory (its own directory holds the module's files)."""
    directory = harness.temp_dir()
    exe = os.path.join(directory, "drevmoor")
    shutil.copy2(harness.DREVMOOR, exe)
    return directory, exe


class Usage_Screen(unittest.TestCase):
    def test_no_word_shows_the_usage_screen_waits_for_a_key_and_ends_with_0(self):
        directory, exe = lone_copy()
        run = harness.Run([exe])
        run.wait_for("Press any key to carry onward")
        run.settle()
        self.assertEqual(run.rows()[:24], [l.rstrip() for l in USAGE])
        buffer = run.screen_model.buffer
        # Light cyan, light red, light green and yellow: bright colours of the PC palette.
        for row, colour in ((1, "cyan"), (3, "red"), (5, "green"), (6, "brown"), (23, "brown")):
            cell = buffer[row][4]
            self.assertEqual((cell.fg, cell.bold), (colour, True), "row %d" % row)
        # Every empty line is one blank and a line end.
        self.assertIn(b"  You are using DREVMOOR.EXE v2.30.\r\n \r\n", run.raw)
        self.assertIn(b"    Valid Command Lines: \r\n", run.raw)
        run.send("x")
        self.assertEqual(run.wait_exit(), 0)
        self.assertIn(b"  Returning you to the DOS command line prompt in 3 seconds.", run.raw)
        # Back to the start-up mode: normal colours and a cleared screen.
        tail = run.raw[run.raw.rindex(b"3 seconds."):]
        self.assertIn(b"\x1b[0m\x1b[2J", tail)
        self.assertEqual(sorted(os.listdir(directory)), ["DMDEBUG.TXT", "drevmoor"], "only the run log is written")

    def test_usage_screen_ends_as_a_hang_up_when_the_keyboard_is_gone(self):
        directory, exe = lone_copy()
        run = harness.Run([exe])
        run.wait_for("Press any key to carry onward")
        run.hang_up()
        self.assertEqual(run.wait_exit(), 129, "128 + SIGHUP: the sysop's terminal went away")


class Command_Words(unittest.TestCase):
    def test_report_in_any_letter_case_runs_the_report_mode(self):
        for word in ("report", "Report", "REPORT", "rEpOrT"):
            with self.subTest(word=word):
                directory, exe = lone_copy()
                run = harness.Run([exe, word])
                self.assertEqual(run.wait_exit(), 0)
                self.assertIn("Creating the IGM Usage Reports file - DREV-USE.TXT.", run.text())
                self.assertIn("ERROR: Could not locate DREVPLAY.DAT IGM database file.", run.text())

    def test_install_config_and_remove_reach_their_modes(self):
        for word, question in (("install", "Okay to install"), ("Config", "Okay to reconfigure"),
                               ("REMOVE", "Okay to remove")):
            with self.subTest(word=word):
                directory, exe = lone_copy()
                run = harness.Run([exe, word])
                run.wait_for(question + " The Drevmoor Castle v2.30 IGM?")
                self.assertNotIn("Invalid command line usage", run.text())
                run.send("\x1b")
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(sorted(os.listdir(directory)), ["DMDEBUG.TXT", "drevmoor"], "only the run log")


class First_Steps(unittest.TestCase):
    """What a sysop new to the module tries first."""

    def test_help_words_print_the_plain_help_at_once_and_touch_no_file(self):
        # Wherever the help word stands, also after a command word or the door's parameters.
        for words in (["--help"], ["-h"], ["-?"], ["/?"], ["--HELP"], ["-H"], ["install", "--help"],
                      ["/N1", "/G/nowhere", "-h"]):
            with self.subTest(words=words):
                directory, exe = lone_copy()
                done = subprocess.run([exe] + words, capture_output=True, stdin=subprocess.DEVNULL, timeout=20)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                text = done.stdout.decode()
                self.assertNotIn("\x1b", text, "no colours or screen control into a pipe")
                self.assertTrue(text.startswith("The Drevmoor Castle v2.30, an in-game module for the door game VARN\n"))
                for wanted in ("drevmoor /N<node> /G<dir>", "/path/to/drevmoor /N* /G<dir>", "drevmoor INSTALL ",
                               "drevmoor CONFIG ", "drevmoor REMOVE ", "drevmoor REPORT ", "drevmoor --version",
                               "(also -V)", "(also -h, -? and /?)", "DRIVES.CFG", "\"C: /srv/bbs\"", "DREVMOOR.DAT",
                               "DREVPLAY.DAT", "DREVBACK.DAT", "DREVTIME.DAT", "DREV-USE.TXT", "DMDEBUG.TXT",
                               "DREVEDIT.CFG", "INFO.<node>", "3RDPARTY.DAT", "Exit codes:", "130, 143"):
                    self.assertIn(wanted, text)
                self.assertEqual([l for l in text.splitlines() if len(l) > 79], [], "every line fits a terminal")
                self.assertEqual(os.listdir(directory), ["drevmoor"], "not even the run log is written")

    def test_the_help_names_every_setting_the_programs_read(self):
        source = ""
        for path in glob.glob(os.path.join(harness.SOURCE, "platform", "**", "*.cpp"), recursive=True):
            source += harness.read_text(path)
        settings = set(re.findall(r'"(DREV_[A-Z_]+)"', source))
        self.assertTrue({"DREV_DELAY_SCALE", "DREV_SEED", "DREV_CHARSET", "DREV_LOG"} <= settings, settings)
        text = subprocess.run([harness.DREVMOOR, "--help"], capture_output=True, timeout=20).stdout.decode()
        self.assertEqual([name for name in sorted(settings) if name + "=" not in text], [])

    def test_on_a_terminal_the_help_has_bright_headings_and_no_screen_of_its_own(self):
        directory, exe = lone_copy()
        run = harness.Run([exe, "--help"])
        self.assertEqual(run.wait_exit(), 0)
        for heading in (b"Usage:", b"Files in the module directory (the directory that holds drevmoor):",
                        b"Settings (environment):", b"Exit codes:"):
            self.assertIn(b"\x1b[1m" + heading + b"\x1b[0m", run.raw)
        self.assertNotIn(b"\x1b[2J", run.raw, "the screen is not cleared")
        self.assertNotIn(b"Invalid command line usage", run.raw)
        self.assertEqual(os.listdir(directory), ["drevmoor"])

    def test_an_unknown_option_is_named_on_one_line_and_ends_with_2(self):
        inst = harness.sample_install()
        files = data_files(inst)
        for words in (["--bogus"], ["-x"], ["-"], ["--"], ["install", "--force"], inst.door_argv(1)[1:] + ["--fast"],
                      ["-N1", "-G" + inst.varn]):
            with self.subTest(words=words):
                done = subprocess.run([inst.drevmoor] + words, capture_output=True, stdin=subprocess.DEVNULL,
                                      timeout=20)
                option = next(w for w in words if w.startswith("-"))
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertEqual(done.stderr.decode(),
                                 'drevmoor: unknown option "%s" (drevmoor --help lists what it takes)\n' % option)
        self.assertEqual(data_files(inst), files)
        self.assertNotIn(harness.RUN_LOG, os.listdir(inst.module))

    def test_version_prints_the_name_and_version_on_one_line(self):
        for word in ("--version", "-V", "-v", "--VERSION"):
            with self.subTest(word=word):
                directory, exe = lone_copy()
                done = subprocess.run([exe, word], capture_output=True, timeout=20)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"The Drevmoor Castle v2.30\n", b""))
                self.assertEqual(os.listdir(directory), ["drevmoor"])

    def test_a_file_error_names_the_full_path_that_was_tried(self):
        inst = harness.sample_install()
        os.remove(os.path.join(inst.varn, "PLAYER.DAT"))
        # VARN's directory given relative to the current one, in another letter case.
        run = harness.Run([inst.drevmoor, "/N1", "/GVARN"], cwd=inst.root)
        self.assertEqual(run.wait_exit(), 2)
        message = "error 2 (file not found) read " + inst.varn + "PLAYER.DAT"
        self.assertTrue(any(message in row for row in run.screen()), run.text())

    def test_cmake_install_makes_one_module_directory_with_both_programs(self):
        build = os.environ.get("DREV_BUILD") or os.path.join(harness.SOURCE, "build")
        if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
            self.skipTest("no configured build directory")
        module = os.path.join(harness.temp_dir(), "drevmoor")
        done = subprocess.run(["cmake", "--install", build, "--prefix", module], capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(module)), ["drevedit", "drevmoor"])
        for name in ("drevedit", "drevmoor"):
            self.assertTrue(os.access(os.path.join(module, name), os.X_OK), name)
        done = subprocess.run([os.path.join(module, "drevmoor"), "--version"], capture_output=True, timeout=20)
        self.assertEqual(done.stdout, b"The Drevmoor Castle v2.30\n")


def data_files(inst):
    """The installation's files but the run log and the programs, byte for byte."""
    found = {}
    for d in (inst.varn, inst.module):
        for name in harness.files_in(d):
            if name not in ("drevmoor", "drevedit"):
                with open(d + name, "rb") as f:
                    found[d + name] = f.read()
    return found


class Mistyped_Word(unittest.TestCase):
    """A sysop's typing error: VARN always passes the node (/N), so a first word that is none
    of the program's on a command line without it is no door run."""

    def test_a_mistyped_word_without_the_node_shows_the_usage_screen_and_touches_no_file(self):
        for words, where in ((["instal"], "varn"), (["instal"], "root"), (["CONFIGURE"], "module"),
                             (["reprot", "/Gvarn"], "root")):
            with self.subTest(words=words, where=where):
                inst = harness.sample_install()
                files = data_files(inst)
                # From VARN's directory a visit for node 1 was played; elsewhere it failed on
                # PLAYER.DAT.
                run = harness.Run([inst.drevmoor] + words, cwd=getattr(inst, where))
                run.wait_for("Press any key to carry onward")
                run.settle()
                self.assertEqual(run.rows()[:24], [l.rstrip() for l in USAGE])
                run.send(" ")
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(data_files(inst), files, "no file is touched")
                events = [line.split(" usage: ", 1)[1] for line in harness.run_log_lines(inst)]
                self.assertEqual(events[0], 'start: "%s" is no command word' % words[0])
                self.assertRegex(events[-1], "^end: normal, after ")


class Without_A_Terminal(unittest.TestCase):
    """A command word needs the sysop's terminal for its dialogs: started from a pipe, a script
    or with its output in a file it says so and ends, having changed nothing."""

    def test_each_command_word_without_a_terminal_says_so_and_changes_nothing(self):
        for word in ("INSTALL", "config", "Remove", "REPORT"):
            for how in ("input from /dev/null", "output into a file"):
                with self.subTest(word=word, how=how):
                    inst = harness.sample_install()
                    files = data_files(inst)
                    err = os.path.join(harness.temp_dir(), "err")
                    if how == "input from /dev/null":
                        done = subprocess.run([inst.drevmoor, word], stdin=subprocess.DEVNULL, capture_output=True,
                                              cwd=inst.module, timeout=20)
                        code, out, message = done.returncode, done.stdout, done.stderr.decode()
                    else:
                        out_file = os.path.join(os.path.dirname(err), "out")
                        run = harness.Run(["/bin/sh", "-c", '"$0" "$1" > "$2" 2> "$3"', inst.drevmoor, word,
                                           out_file, err], cwd=inst.module)
                        code = run.wait_exit()
                        out, message = sysop_run.read(out_file), harness.read_text(err)
                    self.assertEqual((code, out), (1, b""))
                    self.assertEqual(message, "drevmoor: %s needs a terminal for its standard input and output; "
                                              "nothing was changed\n" % word.upper())
                    self.assertEqual(data_files(inst), files)
                    self.assertNotIn(harness.RUN_LOG, os.listdir(inst.module))


class Door_Mode(unittest.TestCase):
    def test_other_first_words_start_door_mode_and_an_early_failure_keeps_player_dat(self):
        # No node information file: the door kit's hook fails before any player record is read.
        for first in ("/N1", "INSTALLX", "REPORTS"):
            with self.subTest(first=first):
                inst = harness.sample_install()
                os.remove(os.path.join(inst.varn, "INFO.1"))
                with open(os.path.join(inst.varn, "PLAYER.DAT"), "rb") as f:
                    before = f.read()
                argv = [inst.drevmoor, first] if first != "/N1" else [inst.drevmoor]
                argv += ["/N1", "/G" + inst.varn] if first != "/N1" else ["/N1", "/G" + inst.varn]
                run = harness.Run(argv)
                self.assertEqual(run.wait_exit(), 0)
                # The kit clears the local screen when it ends: look at what was sent.
                sent = run.raw
                self.assertIn(b"Error1 opening", sent)
                self.assertIn(b"Returning to ", sent)
                self.assertNotIn(b"Invalid command line usage", sent)
                self.assertNotIn(b"IGM Usage Reports file", sent)
                with open(os.path.join(inst.varn, "PLAYER.DAT"), "rb") as f:
                    self.assertEqual(f.read(), before)
                # The run's start line comes first, before the error that ended it.
                events = [line.split(" visit: ", 1)[1] for line in harness.run_log_lines(inst)]
                self.assertEqual([e.split(":")[0] for e in events], ["start", "error", "end"], events)

    def test_file_error_in_local_mode_stays_on_the_screen_after_the_end(self):
        inst = harness.sample_install()
        os.remove(os.path.join(inst.varn, "PLAYER.DAT"))
        run = harness.Run(inst.door_argv(node=1))
        self.assertEqual(run.wait_exit(), 2)
        # The exit steps clear the screen; the reason for the end must still be readable.
        message = "error 2 (file not found) read " + os.path.join(inst.varn, "PLAYER.DAT")
        self.assertTrue(any(message in row for row in run.screen()), run.text())

    def test_local_status_line_names_the_program_before_the_first_text(self):
        inst = harness.sample_install()
        run = harness.Run(inst.door_argv(node=1))
        run.wait_for("You begin your trip")
        first_text = run.raw.index(b"You are running")
        status = b"\x1b[25;1H\x1b[0;30;47m"
        last_draw = run.raw.rindex(status, 0, first_text) + len(status)
        self.assertTrue(run.raw[last_draw:].startswith(b" The Drevmoor Castle v2.30  |  "),
                        run.raw[:first_text])
        run.hang_up()
        self.assertEqual(run.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
