"""DREVEDIT on a pseudo-terminal: the one-time question for the data directory, the record
screen and its paging, every kind of field change reaching the file at once (and only the
changed field), the player-number field with and without /DEBUG, the search by name, the
reset with and without advisories, a node's save made while a record is on the screen,
the ends for a missing or empty database, the help and version words, an unknown option and
a start without a terminal, Cancel at the first question, a terminal too small for the
record screen, and the terminal given back on every end."""

import os
import signal
import subprocess
import time
import unittest

import harness
import make_sample_host as sample
from sysop_run import Sysop_Run

ALDRIC = dict(Real_Name="Tomas Brenner", Varn_Name="Aldric", Player_Num=0, Visits_Today=2,
              HitMax_Today=-12000, Gold_Today=1234567, Killed_Today=2)
BRISA = dict(Real_Name="`!Helga `@Marsh", Varn_Name="Bri`2sa", Player_Num=1, Visits_Today=1)
STONE = dict(Real_Name="Brisa Stone", Varn_Name="Stoney", Player_Num=2, Visits_Today=1)

# The record screen of ALDRIC as record 1 of 3, row by row (trailing blanks dropped).
ALDRIC_SCREEN = [
    "              ** Drevmoor Castle Player Database Editor v1.00 **",
    "                      DREVPLAY.DAT Record Number: 1 of 3",
    "",
    "  (1) Real Name    : Tomas Brenner",
    "  (2) VARN Name    : Aldric                 (3) Player #: 0",
    "  (4) Visits Today : 2               (5) Max HitPoints : -12,000",
    "  (6) Strength     : None            (7) Defense       : None",
    "  (8) Charm        : None            (9) Forest Fights : None",
    "  (0) Gems Found   : None",
    "  (B) Adoptions    : None         (C) Gold Found : 1,234,567",
    "  (D) Wisdom Points: None            (E) Granted Fairy?: Nope!",
    "  (F) Angel Rescue : Nope!           (G) Killed today? : Yes!",
    "  (H) Fairy Rescue : Nope!",
    "",
    "  (X) Search by Name                   (]) Advance One Record",
    "  ([) Back Up One Record               (*) Reset Player Stats",
    "",
    "      Input key to change, or Q to Quit and Save.",
]


def database(module, records):
    """A module directory with DREVPLAY.DAT and a DREVEDIT.CFG that names it."""
    sample.write_igm_players(module, records)
    with open(os.path.join(module, "DREVEDIT.CFG"), "wb") as f:
        f.write(module.encode() + b"\r\n")


def raw_records(module):
    with open(os.path.join(module, "DREVPLAY.DAT"), "rb") as f:
        return f.read()


def wait_sent(run, text):
    """Waits until the program has written text, which may already be drawn over (the
    waits of the tests are none)."""
    harness.wait_until(run, lambda: text.encode() in run.raw)


def wait_for_record(module, index, condition, timeout=10):
    """Polls DREVPLAY.DAT until record index satisfies condition; gives the record."""
    deadline = time.monotonic() + timeout
    while True:
        records = sample.read_igm_players(module)
        if index < len(records) and condition(records[index]):
            return records[index]
        if time.monotonic() > deadline:
            found = records[index] if index < len(records) else "missing (%d records)" % len(records)
            raise AssertionError("record %d never became as expected: %r" % (index, found))
        time.sleep(0.05)


class Editor_Test(unittest.TestCase):
    def setUp(self):
        self.inst = harness.sample_install()
        self.module = self.inst.module

    def editor(self, *args, cwd=None):
        return harness.Run([self.inst.drevedit] + list(args), cwd=cwd or self.module)

    def started(self, records=(ALDRIC, BRISA, STONE), *args):
        database(self.module, list(records))
        run = self.editor(*args)
        run.wait_for("Quit and Save")
        return run

    def quit(self, run):
        run.send("q")
        run.wait_for("Credits:")
        run.send("\r")
        self.assertEqual(run.wait_exit(), 0)

    def changed(self, run, key, typed):
        """Opens a field's prompt with key, replaces the default with typed and presses Enter."""
        run.send(key)
        harness.wait_until(run, lambda: "[   OK   ]" in run.text())
        run.send("\x7f" * 14 + typed + "\r")
        harness.wait_until(run, lambda: "[   OK   ]" not in run.text())

    def test_first_start_asks_for_the_directory_keeps_it_and_gives_the_terminal_back(self):
        sample.write_igm_players(self.module, [ALDRIC, BRISA, STONE])
        d = harness.temp_dir()
        # Started from the installation's root, the relative answer (in another letter case,
        # with blanks around it) is kept as the full path of the directory it names.
        run = harness.in_shell_noting_stty([self.inst.drevedit], d, cwd=self.inst.root, run_class=Sysop_Run)
        run.wait_for("Enter directory path to DrevMoor IGM")
        self.assertIn(" Installation ", run.text())
        run.send(" MODULE \r")
        run.wait_for("Quit and Save")
        self.assertEqual(run.rows()[:len(ALDRIC_SCREEN)], ALDRIC_SCREEN)
        with open(os.path.join(self.inst.root, "DREVEDIT.CFG"), "rb") as f:
            self.assertEqual(f.read(), self.module.encode() + b"\r\n")
        run.send("q")
        run.wait_for("[   OK   ]")  # the credits box is drawn whole
        text = run.text()
        self.assertIn(" Drevmoor Castle Player Database Editor Credits: ", text)
        self.assertIn("DREVEDIT.EXE v1.00 by the Drevmoor project team", text)
        self.assertIn("Released officially on:  November 30th, 2007.", text)
        self.assertIn("Database Path: " + self.module + "DREVPLAY.DAT", run.shown())
        run.send("\r")
        run.wait_for("program ended 0")
        before, after = harness.stty_noted_twice(d)
        self.assertEqual(after, before, "the terminal's settings are back")
        self.assertFalse(run.screen_model.cursor.hidden)
        run.wait_exit()

        # The answer is kept: the next start asks nothing.
        run = harness.Run([self.inst.drevedit], cwd=self.inst.root)
        run.wait_for("Quit and Save")
        self.assertNotIn("Installation", run.text())
        self.quit(run)

    def test_help_and_version_answer_and_end_writing_nothing(self):
        directory = harness.temp_dir()
        for word in ("--help", "-h", "-?", "/?", "--HELP", "/debug --help"):
            with self.subTest(word=word):
                run = self.editor(*word.split(), cwd=directory)
                self.assertEqual(run.wait_exit(), 0)
                # Only its headings are bright; nothing else is drawn, and the terminal stays as it is.
                plain = run.raw.replace(b"\x1b[1m", b"").replace(b"\x1b[0m", b"")
                self.assertNotIn(b"\x1b", plain)
                self.assertIn(b"\x1b[1mSettings (environment):\x1b[0m", run.raw)
                text = plain.decode()
                self.assertTrue(text.startswith("Drevmoor Castle Player Database Editor v1.00\r\n\r\nUsage:\r\n"))
                for wanted in ("drevedit /DEBUG", "drevedit --version", "(also -V)", "DREVEDIT.CFG",
                               "DREVPLAY.DAT", "DRIVES.CFG", "DREV_DELAY_SCALE=", "DREV_CHARSET=", "Exit codes:"):
                    self.assertIn(wanted, text)
        done = subprocess.run([self.inst.drevedit, "--help"], capture_output=True, timeout=20, cwd=directory)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertNotIn(b"\x1b", done.stdout, "plain text into a pipe")
        self.assertEqual([l for l in done.stdout.decode().splitlines() if len(l) > 79], [])
        for word in ("--version", "-V", "-v"):
            done = subprocess.run([self.inst.drevedit, word], capture_output=True, timeout=20, cwd=directory)
            self.assertEqual((done.returncode, done.stdout, done.stderr),
                             (0, b"Drevmoor Castle Player Database Editor v1.00\n", b""))
        self.assertEqual(os.listdir(directory), [])

    def test_an_unknown_option_or_no_terminal_ends_at_once_writing_nothing(self):
        directory = harness.temp_dir()
        for words in (["--bogus"], ["-x"], ["/DEBUG", "--debug"]):
            with self.subTest(words=words):
                run = self.editor(*words, cwd=directory)
                self.assertEqual(run.wait_exit(), 2)
                option = next(w for w in words if w.startswith("-"))
                self.assertIn('drevedit: unknown option "%s" (drevedit --help lists what it takes)' % option,
                              run.text())
                self.assertNotIn(b"\x1b", run.raw, "no screen is drawn")
        done = subprocess.run([self.inst.drevedit], stdin=subprocess.DEVNULL, capture_output=True, timeout=20,
                              cwd=directory)
        self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                         (1, b"", "drevedit: the editor needs a terminal for its standard input and output; "
                                  "nothing was changed\n"))
        self.assertEqual(os.listdir(directory), [], "no DREVEDIT.CFG asked for or written")

    def test_paging_wraps_at_both_ends(self):
        run = self.started()
        for key, shown in (("[", "3 of 3"), ("]", "1 of 3"), ("]", "2 of 3"), ("]", "3 of 3"), ("]", "1 of 3")):
            run.send(key)
            run.wait_for("Record Number: " + shown)
        run.wait_for("(2) VARN Name    : Aldric")
        run.send("]")
        run.wait_for("Record Number: 2 of 3")
        # Colour codes in a name show as colours.
        run.wait_for("(1) Real Name    : Helga Marsh")
        self.quit(run)

    def test_changes_reach_the_file_at_once_and_touch_only_their_field(self):
        run = self.started()
        before = raw_records(self.module)
        self.changed(run, "c", "99")
        gold = wait_for_record(self.module, 0, lambda r: r["Gold_Today"] == 99)
        after = raw_records(self.module)
        self.assertEqual(after[:88] + after[92:], before[:88] + before[92:])
        self.assertEqual(gold["Killed_Today"], 2)
        harness.wait_until(run, lambda: run.rows()[9] == "  (B) Adoptions    : None         (C) Gold Found : 99")

        # A longer old value is blanked whole.
        self.changed(run, "5", "7")
        wait_for_record(self.module, 0, lambda r: r["HitMax_Today"] == 7)
        harness.wait_until(run, lambda: run.rows()[5] == "  (4) Visits Today : 2               (5) Max HitPoints : 7")

        # The gems field holds at most 32,767: a larger number is refused.
        run.send("0")
        run.wait_for("Enter Gems Found (0-40,000)?")
        run.send("40000\r")
        run.wait_for("Enter a whole number from 0 to 32767.")
        run.send("\x7f" * 5 + "32767\r")
        wait_for_record(self.module, 0, lambda r: r["Gems_Today"] == 32767)
        run.wait_for("(0) Gems Found   : 32,767")

        # Names: typed over the old one.
        run.send("2")
        run.wait_for("Enter VARN Name for player")
        run.send("\x7f" * 6 + "Aldo\r")
        wait_for_record(self.module, 0, lambda r: r["Varn_Name"] == "Aldo")
        run.wait_for("(2) VARN Name    : Aldo ")

        # Cancel keeps the value.
        run.send("4")
        run.wait_for("Enter Visits Today (0-10)?")
        run.send("\x1b")
        harness.wait_until(run, lambda: "Enter Visits" not in run.text())
        self.assertEqual(sample.read_igm_players(self.module)[0]["Visits_Today"], 2)
        self.quit(run)

    def test_flags_switch_between_0_and_1_and_a_byte_of_2_shows_set_and_stays(self):
        run = self.started()
        self.assertIn("(G) Killed today? : Yes! ", run.text())
        run.send("g")
        run.send("e")
        rec = wait_for_record(self.module, 0, lambda r: r["Fairy_Granted_Today"] == 1)
        self.assertEqual(rec["Killed_Today"], 2)
        run.wait_for("(E) Granted Fairy?: Yes!")
        run.send("e")
        wait_for_record(self.module, 0, lambda r: r["Fairy_Granted_Today"] == 0)
        run.wait_for("(E) Granted Fairy?: Nope!")
        self.quit(run)

    def test_player_number_is_display_only_without_debug(self):
        run = self.started()
        before = raw_records(self.module)
        run.send("3")
        wait_sent(run, "a valid reason to allow it to be edited.  3-second delay. ")
        # The record screen is drawn again, without the notice.
        harness.wait_until(run, lambda: run.rows() == ALDRIC_SCREEN + [""] * (25 - len(ALDRIC_SCREEN)))
        self.assertNotIn(b"Enter player's VARN Player #", run.raw)
        self.assertEqual(raw_records(self.module), before)
        self.quit(run)

    def test_player_number_can_be_changed_with_debug(self):
        run = self.started((ALDRIC, BRISA, STONE), "/debug")
        run.send("3")
        run.wait_for("Enter player's VARN Player # (0-160)?")
        text = run.text()
        self.assertIn("VARN Player Number Change", text)
        self.assertIn("field is display-only.", text)
        self.assertIn("parameter was detected, so user is", text)
        self.assertIn("important database field.", text)
        run.send("\x7f7\r")
        wait_for_record(self.module, 0, lambda r: r["Player_Num"] == 7)
        run.wait_for("(3) Player #: 7")
        self.assertNotIn("display-only", run.text(), "the screen is drawn again")
        self.quit(run)

    def test_search_ignores_case_and_colour_codes_of_the_real_name_only(self):
        run = self.started()
        # "brisa" is not in the VARN name "Bri`2sa" (the code stays there), but it is in
        # the third player's real name.
        run.send("x")
        run.wait_for("Enter full or partial name:")
        run.send("bRiSa\r")
        run.wait_for("Are you looking for:")
        run.wait_for("Stoney known as Brisa Stone?")
        run.send("y")
        run.wait_for("Record Number: 3 of 3")

        # The colour codes of "`!Helga `@Marsh" are out of the way; No to the only match.
        run.send("x")
        run.wait_for("Enter full or partial name:")
        run.send("helga marsh\r")
        run.wait_for("Bri`2sa known as Helga Marsh?")
        run.send("n")
        run.wait_for("Search Error!")
        run.wait_for("No match found for helga marsh!")
        run.send("\r")
        harness.wait_until(run, lambda: "Search Error" not in run.text() and "(2) VARN Name    : Stoney" in run.text())
        self.assertIn("Record Number: 3 of 3", run.text(), "the current record stays")

        # An empty text matches nothing.
        run.send("x")
        run.wait_for("Enter full or partial name:")
        run.send("\r")
        run.wait_for("No match found for !")
        run.send("\r")
        self.quit(run)

    def test_reset_announces_each_change_and_clears_the_flags(self):
        messy = dict(Real_Name="Tomas Brenner", Varn_Name="Aldric", Player_Num=200, Visits_Today=2,
                     HitMax_Today=-5, Gold_Today=100, Fairy_Rescue_Today=1, Killed_Today=2)
        database(self.module, [messy])
        with open(os.path.join(self.module, "DREVPLAY.DAT"), "r+b") as f:
            f.seek(86)
            f.write(b"\x5a")  # the reserved byte
        run = self.editor()
        run.wait_for("Quit and Save")
        run.send("*")
        wait_sent(run, "process. 3-second delay.")
        for advisory in ("Resetting VARN Player # field to 160.",
                         "Resetting the Visits Today field to Zero.",
                         "Reset negative Max HitPoints field to Zero.",
                         "Resetting the Gold Found field to Zero."):
            run.wait_for(advisory)
            self.assertIn("Advisory:", run.text())
            run.send("\r")
            harness.wait_until(run, lambda: advisory not in run.text())
        rec = wait_for_record(self.module, 0, lambda r: r["Visits_Today"] == 0)
        self.assertEqual((rec["Player_Num"], rec["HitMax_Today"], rec["Gold_Today"]), (160, 0, 0))
        self.assertEqual([rec[f] for f in ("Fairy_Rescue_Today", "Angel_Rescue_Today", "Killed_Today",
                                           "Fairy_Granted_Today")], [0, 0, 0, 0])
        self.assertEqual((rec["Real_Name"], rec["Varn_Name"], rec["raw"][86]), ("Tomas Brenner", "Aldric", 0x5a))
        run.wait_for("(3) Player #: 160")
        self.quit(run)

    def test_reset_of_a_clean_record_clears_the_flags_without_a_notice(self):
        clean = dict(Real_Name="Tomas Brenner", Varn_Name="Aldric", Player_Num=160, Angel_Rescue_Today=1,
                     Fairy_Granted_Today=1)
        run = self.started([clean])
        run.send("*")
        wait_for_record(self.module, 0, lambda r: r["Angel_Rescue_Today"] == 0 and r["Fairy_Granted_Today"] == 0)
        harness.wait_until(run, lambda: "Granted Fairy?: Nope!" in run.text() and "Running" not in run.text())
        self.assertNotIn("Advisory", run.text())
        self.quit(run)

    def test_a_nodes_save_made_while_the_record_is_on_screen_is_kept(self):
        run = self.started()
        # A node saves the same player's record: more visits and gems today.
        records = [dict(ALDRIC, Visits_Today=3, Gems_Today=9), BRISA, STONE]
        sample.write_igm_players(self.module, records)
        self.changed(run, "d", "500")
        rec = wait_for_record(self.module, 0, lambda r: r["Exp_Today"] == 500)
        self.assertEqual((rec["Visits_Today"], rec["Gems_Today"], rec["Gold_Today"]), (3, 9, 1234567))
        # The screen shows what the file holds now.
        run.wait_for("(4) Visits Today : 3 ")
        run.wait_for("(0) Gems Found   : 9")
        self.quit(run)

    def test_a_record_rebuilt_for_another_player_is_not_written(self):
        run = self.started()
        # A new day's rebuild put another player first.
        sample.write_igm_players(self.module, [STONE])
        before = raw_records(self.module)
        run.send("c")
        run.wait_for("Enter Gold Found")
        run.send("\x7f5\r")
        run.wait_for("Record Not Saved")
        run.wait_for("holds another player")
        run.send("\r")
        run.wait_for("Record Number: 1 of 1")
        run.wait_for("(1) Real Name    : Brisa Stone")
        self.assertEqual(raw_records(self.module), before)
        self.quit(run)

    def test_a_missing_database_ends_with_its_message(self):
        with open(os.path.join(self.module, "DREVEDIT.CFG"), "wb") as f:
            f.write(self.module.encode() + b"\r\n")
        d = harness.temp_dir()
        run = harness.in_shell_noting_stty([self.inst.drevedit], d, cwd=self.module)
        run.wait_for("program ended 0")
        screen = run.rows()
        start = screen.index("  ERROR:  DREVEDIT could not locate The Drevmoor Castle's")
        # The directory came from DREVEDIT.CFG, which is named with the way out.
        self.assertEqual(screen[start:start + 13], [
            "  ERROR:  DREVEDIT could not locate The Drevmoor Castle's",
            "  DREVPLAY.DAT file, which is REQUIRED for you to edit",
            "  the IGM's database records.",
            "",
            "  DREVEDIT looked for this file, which was not found:",
            "    " + self.module + "DREVPLAY.DAT",
            "",
            "  The directory was taken from this file:",
            "    " + self.module + "DREVEDIT.CFG",
            "  which names: " + self.module,
            "  To choose another directory, delete that file and start DREVEDIT again.",
            "",
            "  Terminating DREVEDIT after 3 seconds delay.",
        ])
        before, after = harness.stty_noted_twice(d)
        self.assertEqual(after, before, "the terminal's settings are back")
        run.wait_exit()

    def test_cancel_at_the_first_question_keeps_no_configuration(self):
        sample.write_igm_players(self.module, [ALDRIC])
        for name, keys in (("Esc", "\x1b"), ("Cancel", "\x1b[Z\r")):  # Shift-Tab lights Cancel
            with self.subTest(name):
                d = harness.temp_dir()
                run = harness.in_shell_noting_stty([self.inst.drevedit], d, cwd=self.inst.root)
                run.wait_for("Enter directory path to DrevMoor IGM")
                run.send(keys)
                run.wait_for("program ended 0")
                self.assertIn("DREVEDIT ended: no directory was chosen, so no DREVEDIT.CFG was written.", run.text())
                before, after = harness.stty_noted_twice(d)
                self.assertEqual(after, before, "the terminal's settings are back")
                run.wait_exit()
                self.assertFalse(os.path.exists(os.path.join(self.inst.root, "DREVEDIT.CFG")))
        # The next start asks again, and its answer is kept.
        run = self.editor(cwd=self.inst.root)
        run.wait_for("Enter directory path to DrevMoor IGM")
        run.send("module\r")
        run.wait_for("Quit and Save")
        self.quit(run)
        self.assertTrue(os.path.exists(os.path.join(self.inst.root, "DREVEDIT.CFG")))

    def test_a_small_terminal_shows_the_notice_until_the_record_screen_fits(self):
        database(self.module, [ALDRIC, BRISA, STONE])
        run = harness.Run([self.inst.drevedit], cwd=self.module, rows=20, cols=60)
        run.wait_for("This one is 60 x 20.")
        self.assertNotIn("Quit and Save", run.text(), "the record screen is not drawn wrapped")
        run.resize(25, 80)
        harness.wait_until(run, lambda: run.rows()[:len(ALDRIC_SCREEN)] == ALDRIC_SCREEN)
        # Made too small while it waits for a key, and large again: the screen comes back whole.
        run.resize(25, 79)
        run.wait_for("This one is 79 x 25.")
        run.resize(25, 80)
        harness.wait_until(run, lambda: run.rows()[:len(ALDRIC_SCREEN)] == ALDRIC_SCREEN)
        run.send("]")
        run.wait_for("Record Number: 2 of 3")
        self.quit(run)

    def test_an_empty_database_ends_with_its_message(self):
        database(self.module, [])
        run = self.editor()
        self.assertEqual(run.wait_exit(), 0)
        self.assertIn("file empty:", run.text())
        self.assertIn("it holds no player record to edit yet.", run.text())

    def test_a_stale_lock_beside_the_database_is_deleted_at_start(self):
        database(self.module, [ALDRIC])
        lock = os.path.join(self.module, "DREVPLAY.DAX")
        open(lock, "wb").close()
        past = time.time() - 3600
        os.utime(lock, (past, past))
        run = self.editor()
        run.wait_for("Quit and Save")
        self.assertFalse(os.path.exists(lock))
        self.quit(run)

    def test_sigterm_gives_the_terminal_back(self):
        database(self.module, [ALDRIC])
        d = harness.temp_dir()
        run = harness.in_shell_noting_stty([self.inst.drevedit], d, cwd=self.module)
        run.wait_for("Quit and Save")
        os.kill(harness.child_pid(run.child.pid), signal.SIGTERM)
        run.wait_for("program ended 143")
        before, after = harness.stty_noted_twice(d)
        self.assertEqual(after, before, "the terminal's settings are back")
        self.assertFalse(run.screen_model.cursor.hidden)
        self.assertNotIn("Quit and Save", run.text(), "the screen was given back")
        run.wait_exit()

    def test_a_hang_up_of_the_terminal_ends_the_editor(self):
        run = self.started([ALDRIC])
        run.send("c")
        run.wait_for("Enter Gold Found")
        run.hang_up()
        self.assertEqual(run.wait_exit(), 129, "128 + SIGHUP: the sysop's terminal went away")
        self.assertEqual(sample.read_igm_players(self.module)[0]["Gold_Today"], 1234567)
        self.assertFalse(os.path.exists(os.path.join(self.module, "DREVPLAY.DAX")))


if __name__ == "__main__":
    harness.main()
