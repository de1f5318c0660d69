"""Whole visits on a pseudo-terminal: the credits, the entrance and castle menus, the
status screen, the per-visit quotas, the test board's option 8 and the departure with
its saves and the questions for the sysop."""

import os
import re
import time
import unittest

import harness
import make_sample_host as sample

ENTRANCE_PROMPT = "What is your choice?  {EWVLQ}"
CASTLE_PROMPT = "What is your choice? [1,2,3,4,5,6,8,Q,X]"
MORE = "<MORE>"
GOODBYE = "Thanks for using The Drevmoor Castle VARN IGM today."
ANSI = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[78]")


def plain(raw):
    return ANSI.sub(b"", raw).decode("utf-8", "replace")


class Visit:
    """One run of drevmoor for the sample player; MORE prompts are answered with a space."""

    def __init__(self, inst, node=1, env=None, **run_options):
        """run_options: more options of harness.Run (faketime, fake_monotonic)."""
        self.run = harness.Run(inst.door_argv(node=node), env=env, **run_options)
        self.mark = 0

    def shown(self, since=None):
        """The visible text written since the last key (or since the given raw offset)."""
        return plain(self.run.raw[self.mark if since is None else since:])

    def key(self, keys):
        self.mark = len(self.run.raw)
        self.run.send(keys)

    def _read(self, deadline, what):
        self.run.settle(quiet=0.1, timeout=2)
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.run.text()))
        if not self.run.child.isalive():
            self.run.settle(quiet=0.05, timeout=1)

    def until(self, text, timeout=20, answer_more=True):
        """Waits until text has been written since the last key, answering MORE prompts."""
        deadline = time.monotonic() + timeout
        while text not in self.shown():
            if not self.run.child.isalive():
                self.run.settle(quiet=0.05, timeout=1)
                if text in self.shown():
                    break
                raise AssertionError("program ended before %r; screen:\n%s" % (text, self.run.text()))
            if answer_more and MORE in self.run.text():
                self.answer_more(deadline)
            else:
                self._read(deadline, repr(text))
        self.run.settle(quiet=0.1, timeout=2)
        return self.run.screen()

    def wait_more(self, timeout=20):
        deadline = time.monotonic() + timeout
        while MORE not in self.run.text():
            self._read(deadline, "MORE")
        return self.run.screen()

    def answer_more(self, deadline=None):
        deadline = deadline or time.monotonic() + 20
        before = len(self.run.raw)
        self.run.send(" ")
        while len(self.run.raw) == before:
            self._read(deadline, "the answer to MORE")

    def enter_castle(self):
        self.until(ENTRANCE_PROMPT)
        self.key("E")
        return self.until(CASTLE_PROMPT)

    def leave_from_the_entrance(self):
        """Q at the entrance, the right-hand path, and the departure's last MORE."""
        self.key("Q")
        self.until("{RL}")
        self.key("R")
        self.until(GOODBYE)
        self.wait_more()
        self.answer_more()
        return self.run.wait_exit(timeout=30)

    def leave(self, answers=""):
        """6 from the castle menu, then the departure's questions (if any) and its last MORE."""
        self.key("6")
        mark = self.mark
        questions = ("Do you wish to see the Stats Screen?", "Do you wish to see the IGM Usage Reports?")
        for question, answer in zip(questions, answers):
            self.until(question)
            self.key(answer)
        self.mark = mark
        self.until(GOODBYE)
        self.wait_more()
        self.answer_more()
        return self.run.wait_exit(timeout=20)


def lines(screen):
    return "\n".join(line.rstrip() for line in screen)


def right(screen, row, column):
    """The text of a 1-based screen row from a 1-based column, trailing blanks dropped."""
    return screen[row - 1][column - 1:].rstrip()


def left(screen, row, up_to):
    return screen[row - 1][:up_to - 1].rstrip()


class Whole_Visit_Test(unittest.TestCase):
    def test_a_visit_from_the_credits_to_the_goodbye(self):
        inst = harness.sample_install()
        v = Visit(inst)
        screen = lines(v.until(ENTRANCE_PROMPT))
        everything = v.shown(0)
        self.assertIn("DOS VARN IGM: The Drevmoor Castle v2.30", everything)
        self.assertIn("the Drevmoor project team", everything)
        self.assertIn("      This is your first visit today. ", everything)
        self.assertLess(everything.index("This is your first visit today."),
                        everything.index("Welcome to the Drevmoor Castle, Aldric"))
        for line in ("  Welcome to the Drevmoor Castle, Aldric",
                     "   [E] - Enter the Castle",
                     "   [W] - Walk around to the side of the Castle",
                     "   [V] - View your Stats",
                     "   [L,Q] - Leave this place. Return to VARN."):
            self.assertIn(line, screen)

        v.key("E")
        screen = lines(v.until(CASTLE_PROMPT))
        for line in ("  You pull open the old, rusted gate, and enter the Castle.",
                     "    These are your options inside the Castle:  Pick one.",
                     "    1: Visit the Ghost. 2,V: View your Stats.",
                     "    3: View Usage Reports. 4:  Fight an Ogre.",
                     "    5: Fight a Vampire. 6 or Q: Return to VARN.",
                     "    X: Run back to Town  (Skips normal exit stuff)"):
            self.assertIn(line, screen)
        self.assertNotIn("Execute Adopt Child", v.shown(0))

        v.key("2")
        v.until("Showing second IGM Stats Screen after Pause prompt.", answer_more=False)
        page = v.wait_more()
        self.assertTrue(page[0].startswith("    Aldric's Stats ...     "), page[0])
        rows = [
            (3, "  Experience   : 2,350", "  Adoptions Today: 0"),
            (4, "  Game Level   : 4", "  Hit Points     : 71 of 78"),
            (5, "  Forest Fights: 15", "  Player Fights  : 3"),
            (6, "  Gold on Hand : 1,850", "  Gold in Bank   : 12,000"),
            (7, "  Strength     : 48", "  Weapon  [4]    : Axe"),
            (8, "  Defense      : 22", "  Armour  [4]    : Leather Vest"),
            (9, "  Charm        : 9", "  Gems           : 4"),
            (10, "  Kills        : 1", "  Lays           : 3"),
            (11, "  Children     : 1", "  Visits Today   : 1 of 3"),
            (12, "  Spouse's Name: Violet", "  Skills Class   : Death Knight"),
        ]
        for row, l, r in rows:
            self.assertEqual(left(page, row, 36), l, "row %d" % row)
            self.assertEqual(right(page, row, 36), r, "row %d" % row)
        self.assertEqual(left(page, 14, 40), "  Death Knight Skills: 12")
        self.assertEqual(right(page, 14, 40), "Uses Today: 2")
        self.assertEqual(left(page, 15, 40), "      Mystical Skills: None.")
        self.assertEqual(right(page, 15, 40), "Uses Today: 0")
        self.assertEqual(left(page, 16, 38), "      Thieving Skills: None.")
        self.assertEqual(right(page, 16, 38), "Uses Today: 0")

        v.answer_more()
        v.until("Was player killed today?", answer_more=False)
        page = v.wait_more()
        self.assertTrue(page[0].startswith("    Aldric's Misc. IGM Stats ..."), page[0])
        self.assertEqual(left(page, 3, 35), "  HitMax Gained  : 0")
        self.assertEqual(right(page, 3, 35), "  Strength Gained : 0")
        self.assertEqual(left(page, 4, 35), "  Defense Gained : 0")
        self.assertEqual(right(page, 4, 35), "  Charm Gain/Loss : None.")
        self.assertEqual(left(page, 7, 35), "  Ghost Visits   : None.")
        self.assertEqual(right(page, 7, 35), "  Ogre Visits     : None.")
        self.assertEqual(right(page, 8, 1), "  Vampire Visits : None.")
        self.assertEqual(right(page, 10, 1), "  Granted a Fairy by Ghost Today?   : Nope")
        v.until(CASTLE_PROMPT)

        code = v.leave()
        self.assertEqual(code, 0)
        tail = v.shown()
        self.assertIn("Checking your VARN stats for Negative/Over-Range values ...", tail)
        self.assertNotIn("Do you wish to see", tail)
        self.assertIn("You find your way back into Town.", tail)
        self.assertIn("Returning to VARN.", tail)  # the exit handler's goodbye

        varn = sample.read_player(inst.varn, 0)
        self.assertEqual(varn["On_Now"], 1)
        self.assertEqual(varn["Name"], "Aldric")
        players = sample.read_igm_players(inst.module)
        self.assertEqual([(p["Real_Name"], p["Varn_Name"], p["Visits_Today"]) for p in players],
                         [("Tomas Brenner", "Aldric", 1)])
        with open(os.path.join(inst.module, "DREV-USE.TXT"), "rb") as f:
            self.assertIn(b"Aldric", f.read())
        info = sample.read_info(inst.varn, 1)
        self.assertEqual(len(info), 14)
        self.assertEqual(info[0], "0")


class Quota_Test(unittest.TestCase):
    def ghost_with_leave_wish(self, v, use):
        v.key("1")
        v.until("This will be Castle Ghost Event usage #%d." % use, answer_more=False)
        v.until("What is your request?")
        v.key("F")
        v.until(CASTLE_PROMPT)

    def test_the_sixth_ghost_visit_is_refused_and_a_new_visit_starts_at_0(self):
        inst = harness.sample_install()
        v = Visit(inst)
        v.enter_castle()
        for use in range(1, 6):
            self.ghost_with_leave_wish(v, use)
        v.key("1")
        v.until(CASTLE_PROMPT, answer_more=False)
        shown = v.shown()
        self.assertIn("  You have used up your quota of 5 Castle Ghost event uses \r\n"
                      "  for this visit.  Try something else. Returning to Events Menu.\r\n"
                      "\r\n"
                      "  The Castle Ghost Event was used 5 times during this visit.\r\n", shown)
        self.assertNotIn("Players are allowed to use", shown)
        self.assertNotIn("You chose to go see", shown)
        self.assertEqual(v.leave(), 0)

        again = Visit(inst)
        again.enter_castle()
        self.assertIn("This is your second visit today.", again.shown(0))
        again.key("1")
        again.until("This will be Castle Ghost Event usage #1.", answer_more=False)
        again.run.hang_up()
        self.assertEqual(again.run.wait_exit(), 0)


class Option_8_Test(unittest.TestCase):
    def test_not_the_test_board_no_line_for_8_but_the_key_works(self):
        inst = harness.sample_install()
        v = Visit(inst)
        screen = lines(v.enter_castle())
        self.assertNotIn("Execute Adopt Child", screen)
        v.key("8")
        v.until("Running the Explore_Outside process in 2.5 seconds.")
        v.until("Notice: Running Castle Events Menu in 3 seconds.")
        v.until(CASTLE_PROMPT)
        self.assertIn("You walk around to the side of the castle.", v.shown())
        self.assertNotIn("Execute Adopt Child", v.shown())
        self.assertEqual(v.leave(), 0)

    def test_the_test_board_lists_8_and_asks_at_the_departure(self):
        inst = harness.sample_install(bbs_name="Castle Brenhal")
        v = Visit(inst)
        screen = lines(v.enter_castle())
        self.assertIn("    X: Run back to Town  (Skips normal exit stuff)\n"
                      "    8: Execute Adopt Child.", screen)
        self.assertEqual(v.leave(answers="\r\r"), 0)
        shown = v.shown()
        self.assertIn("  Do you wish to see the Stats Screen? [y/N] No\r\n"
                      "\r\n    Skipping display of your final VARN/IGM Stats.\r\n", shown)
        self.assertIn("  Do you wish to see the IGM Usage Reports? [y/N] No\r\n"
                      "\r\n    Skipping display of the IGM Usage Reports.\r\n", shown)


class Other_Ways_Out_Test(unittest.TestCase):
    def finish(self, v):
        v.until(GOODBYE)
        v.wait_more()
        v.answer_more()
        return v.run.wait_exit()

    def test_walk_around_the_side_then_home(self):
        inst = harness.sample_install()
        v = Visit(inst)
        v.until(ENTRANCE_PROMPT)
        v.key("w")
        v.until("You walk around to the side of the castle.")
        self.assertEqual(self.finish(v), 0)
        self.assertIn("You find your way back into Town.", v.shown())
        self.assertNotIn(CASTLE_PROMPT, v.shown())

    def test_leave_by_the_forking_path(self):
        inst = harness.sample_install()
        v = Visit(inst)
        v.until(ENTRANCE_PROMPT)
        v.key("q")
        v.until("What is your choice?  {RL}")
        v.key("R")
        self.assertEqual(self.finish(v), 0)
        self.assertIn("You stay on the familiar path, and return to the Forest.", v.shown())
        self.assertIn("You find your way back into Town.", v.shown())

    def test_run_back_to_town_skips_the_departure(self):
        inst = harness.sample_install()
        v = Visit(inst)
        v.enter_castle()
        v.key("X")
        v.until("scared you into wetting yourself <G>. Goodbye.")
        v.until("Returning to VARN.")
        self.assertEqual(v.run.wait_exit(), 0)
        # No walk home: neither the forest event nor its all-clear.
        self.assertNotIn("feel assured", v.shown())
        self.assertNotIn("Weird Event in the Forest", v.shown())
        self.assertIn("Returning to VARN.", v.shown())


class Departure_Questions_Test(unittest.TestCase):
    def test_the_sysop_is_asked_and_enter_answers_no(self):
        inst = harness.sample_install(sysop_varn_name="ALDRIC")
        v = Visit(inst)
        v.enter_castle()
        self.assertEqual(v.leave(answers="\r\r"), 0)
        shown = v.shown()
        self.assertIn("Stats Screen? [y/N] No", shown)
        self.assertIn("IGM Usage Reports? [y/N] No", shown)
        self.assertNotIn("Aldric's Stats", shown)

    def test_a_refused_visit_is_never_asked(self):
        inst = harness.sample_install(sysop_varn_name="Aldric", bbs_name="Castle Brenhal",
                                      max_visits=0)
        v = Visit(inst)
        v.until(GOODBYE)
        shown = v.shown(0)
        self.assertIn("Sorry, this IGM limits users to 0 Visits per Day.", shown)
        self.assertIn("You have visited here 1 times today", shown)
        self.assertIn("Weird Event in the Forest", shown)
        self.assertNotIn("Do you wish to see", shown)
        self.assertNotIn(ENTRANCE_PROMPT, shown)
        v.wait_more()
        v.answer_more()
        self.assertEqual(v.run.wait_exit(), 0)
        self.assertEqual(sample.read_igm_players(inst.module)[0]["Visits_Today"], 1)


if __name__ == "__main__":
    harness.main()
