"""Death, rescue and the fast exit seen from outside: the real program on a terminal,
with VARN's files read back afterwards, so that PLAYER.DAT, DREVPLAY.DAT, INFO.1 and
the news agree on what happened and the program ends with 0."""

import os
import unittest

import harness
import make_sample_host as host

# PLAYER.DAT record 4 of the sample installation: Egil, level 8.
EGIL = 4


def drive(run, stop_text=None, limit=60):
    """Answers every pause with a key until the program ends (or stop_text shows)."""
    for _ in range(limit):
        run.settle(quiet=0.25)
        if stop_text and stop_text in run.raw.decode("latin-1"):
            return False
        if run.child.isalive() is False:
            return True
        try:
            run.send(" ")
        except OSError:
            return True
    return True


def refused_install(level, fairy):
    """A player over the day's visit limit: every visit is refused and meets the forest."""
    inst = harness.sample_install(max_visits=0)
    host.write_player(inst.varn, EGIL, Level=level, Hit_Points=300, Hit_Max=600)
    host.write_info(inst.varn, node=1, record=EGIL, fairy=fairy)
    return inst


_neck_seed = {}


def neck_breaking_seed(level, fairy):
    """The first seed whose forest event breaks the player's neck; looked for over a fixed
    range, so the choice is the same on every run."""
    key = (level, fairy)
    if key not in _neck_seed:
        for seed in range(1, 80):
            inst = refused_install(level, fairy)
            run = harness.Run(inst.door_argv(node=1), env={"DREV_SEED": str(seed)})
            drive(run, stop_text="Weird Event in the Forest", limit=20)
            run.settle(quiet=0.3)
            text = run.raw.decode("latin-1")
            run.hang_up()
            run.wait_exit()
            if "Your neck breaks!" in text:
                _neck_seed[key] = seed
                break
        else:
            raise AssertionError("no seed from 1 to 79 breaks the neck")
    return _neck_seed[key]


def news_of(inst):
    with open(os.path.join(inst.varn, "LOGNOW.TXT"), "rb") as f:
        return f.read().decode("cp437")


class Death_From_Outside(unittest.TestCase):
    def test_reaper_keeps_a_level_8_player_without_fairy(self):
        seed = neck_breaking_seed(8, False)
        inst = refused_install(8, False)
        run = harness.Run(inst.door_argv(node=1), env={"DREV_SEED": str(seed)})
        drive(run)
        self.assertEqual(run.wait_exit(), 0)
        text = run.raw.decode("latin-1")
        self.assertIn("Your neck breaks!", text)
        self.assertIn("Running Fast Exit process in 3 seconds.", text)

        player = host.read_player(inst.varn, EGIL)
        self.assertEqual(player["Dead"], 5)
        self.assertEqual(player["Hit_Points"], 0)
        self.assertEqual(player["raw"][230:], host.player_record(host.SAMPLE_PLAYERS[EGIL])[230:])
        mine = [r for r in host.read_igm_players(inst.module) if r["Varn_Name"] == "Egil"]
        self.assertEqual(len(mine), 1)
        self.assertEqual(mine[0]["Killed_Today"], 1)
        self.assertEqual(mine[0]["Angel_Rescue_Today"], 0)
        self.assertEqual(mine[0]["Fairy_Rescue_Today"], 0)
        self.assertEqual(host.read_info(inst.varn)[3], "FAIRY NO")
        news = news_of(inst)
        self.assertIn("  `0Egil`!'s soul was collected by the `@Grim Reaper `!today`%!", news)
        self.assertEqual(news.count("**** Death_Code value is:  9\r\n"), 1)

    def test_fairy_rescue_at_level_8_spends_the_fairy(self):
        seed = neck_breaking_seed(8, True)
        inst = refused_install(8, True)
        run = harness.Run(inst.door_argv(node=1), env={"DREV_SEED": str(seed)})
        drive(run)
        self.assertEqual(run.wait_exit(), 0)
        news = news_of(inst)
        self.assertIn("  `!However, `6he `!was rescued from death by `6his `$Fairy.", news)
        self.assertEqual(news.count("**** Death_Code value is:  6\r\n"), 1)
        # The refused visit meets the forest once more on the rescued way home; whatever
        # it did, the files tell the same story and the fairy is gone.
        player = host.read_player(inst.varn, EGIL)
        mine = [r for r in host.read_igm_players(inst.module) if r["Varn_Name"] == "Egil"][0]
        self.assertEqual(mine["Fairy_Rescue_Today"], 1)
        self.assertEqual(host.read_info(inst.varn)[3], "FAIRY NO")
        died_again = "**** Death_Code value is:  8\r\n" in news
        self.assertEqual(player["Dead"], 5 if died_again else 0)
        self.assertEqual(mine["Killed_Today"], 1 if died_again else 0)
        if not died_again:
            self.assertGreater(player["Hit_Points"], 0)

    def test_castle_menu_x_leaves_alive_with_everything_saved(self):
        inst = harness.sample_install()
        host.write_info(inst.varn, node=1, record=EGIL, fairy=True)
        run = harness.Run(inst.door_argv(node=1))
        for _ in range(20):
            run.settle(quiet=0.25)
            if "What is your choice?  {EWVLQ}" in run.text():
                break
            run.send(" ")
        run.send("E")
        run.wait_for("What is your choice? [1,2,3,4,5,6,8,Q,X]")
        run.send("X")
        drive(run)
        self.assertEqual(run.wait_exit(), 0)
        text = run.raw.decode("latin-1")
        self.assertIn("Checking your", text)
        self.assertIn("You find your way back into Town.", text)
        player = host.read_player(inst.varn, EGIL)
        self.assertEqual(player["Dead"], 0)
        self.assertEqual(player["Hit_Points"], host.SAMPLE_PLAYERS[EGIL]["Hit_Points"])
        mine = [r for r in host.read_igm_players(inst.module) if r["Varn_Name"] == "Egil"][0]
        self.assertEqual(mine["Killed_Today"], 0)
        self.assertEqual(host.read_info(inst.varn)[3], "FAIRY YES")
        self.assertTrue(os.path.exists(os.path.join(inst.module, "DREV-USE.TXT")))
        self.assertNotIn("Death_Code", news_of(inst))


if __name__ == "__main__":
    harness.main()
