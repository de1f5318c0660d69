"""Whole visits to the castle's ghost and its grounds: a gold wish reaches PLAYER.DAT and
DREVPLAY.DAT by the same amount and leaves every other byte of VARN's record alone; key 8
of the castle menu adopts a child, walks outside and comes back to the menu on a board
that is not the test board."""

import os
import re
import struct
import unittest

import harness
import make_sample_host as sample

RECORD = 236
IGM_RECORD = 100
MORE = "<MORE>"
CASTLE_PROMPT = "What is your choice? [1,2,3,4,5,6,8,Q,X]"
ENTRANCE_PROMPT = "What is your choice?  {EWVLQ}"


# The bytes of a VARN player record that the module does not interpret.
UNINTERPRETED = ([74, 75, 76, 77, 123, 124, 125, 126, 129, 130, 155, 163, 164, 165, 168, 169]
                 + list(range(171, 179)) + list(range(182, 210)) + [220, 223, 224, 225, 226]
                 + list(range(229, 236)))


def last_line(run):
    """The screen row the cursor is on: where the program waits for a key."""
    return run.screen()[run.screen_model.cursor.y].rstrip()


def through_mores(run, prompt, limit=25):
    """Answers MORE prompts until the program waits at the given prompt."""
    for _ in range(limit):
        run.settle()
        line = last_line(run)
        if prompt in line:
            return
        if MORE in line:
            run.send(" ")
            continue
        raise AssertionError("waiting for %r; screen:\n%s" % (prompt, run.text()))
    raise AssertionError("too many MORE prompts before %r" % prompt)


def run_text(run):
    return re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[78]", b"", run.raw).decode("cp437")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def find(directory, name):
    for entry in os.listdir(directory):
        if entry.upper() == name:
            return os.path.join(directory, entry)
    return None


def not_test_board(inst):
    """Makes sure the board's name (line 5 of DREVMOOR.DAT) is not the test board's."""
    path = find(inst.module, "DREVMOOR.DAT")
    lines = read(path).split(b"\r\n") if b"\r\n" in read(path) else read(path).split(b"\n")
    if lines[4].strip().upper() == b"CASTLE BRENHAL":
        lines[4] = b"Moorside BBS"
        with open(path, "wb") as f:
            f.write(b"\r\n".join(lines))


class Ghost_Visit(unittest.TestCase):
    def start(self):
        inst = harness.sample_install()
        not_test_board(inst)
        sample.write_player(inst.varn, 0, Level=12)
        self.player_dat = find(inst.varn, "PLAYER.DAT")
        data = bytearray(read(self.player_dat))
        for at in UNINTERPRETED:
            data[at] = (at * 37 + 11) & 0xFF
        with open(self.player_dat, "wb") as f:
            f.write(data)
        self.before = bytes(data)
        run = harness.Run(inst.door_argv(node=1))
        through_mores(run, ENTRANCE_PROMPT)
        run.send("E")
        through_mores(run, CASTLE_PROMPT)
        self.assertNotIn("Execute Adopt Child", run.text())
        return inst, run

    def leave(self, run):
        run.send("X")
        for _ in range(10):
            run.settle()
            if not run.child.isalive():
                break
            if MORE in last_line(run):
                run.send(" ")
        self.assertEqual(run.wait_exit(), 0)

    def test_gold_wish_reaches_both_files_by_the_same_amount(self):
        inst, run = self.start()
        run.send("1")
        through_mores(run, "What is your request?")
        run.send("G")
        through_mores(run, CASTLE_PROMPT)
        self.leave(run)

        after = read(self.player_dat)
        self.assertEqual(len(after), len(self.before))
        gold_before = struct.unpack_from("<i", self.before, 109)[0]
        gold_after = struct.unpack_from("<i", after, 109)[0]
        gained = gold_after - gold_before
        self.assertEqual(gained, 3000 * 12 ** 3)
        self.assertIn("You've gained 5,184,000 Gold Coins!", run_text(run))

        db = read(find(inst.module, "DREVPLAY.DAT"))
        self.assertEqual(len(db), IGM_RECORD)
        self.assertEqual(struct.unpack_from("<i", db, 88)[0], gained)

        # Only Gold (109-112) and On_Now (170) of the player's record may differ; the other
        # players' records are untouched.
        for at in range(len(after)):
            if at in range(109, 113) or at == 170:
                continue
            self.assertEqual(after[at], self.before[at], "PLAYER.DAT byte %d changed" % at)
        self.assertEqual(after[170], 1)

    def test_key_8_adopts_walks_outside_and_returns_to_the_menu(self):
        inst, run = self.start()
        kids_before = struct.unpack_from("<h", self.before, 210)[0]
        run.send("8")
        through_mores(run, CASTLE_PROMPT)
        text = run.text()
        self.assertIn("Notice: Running Castle Events Menu in 3 seconds.", text)
        self.assertIn("You have gained a new Child", text)
        self.assertIn("You walk around to the side of the castle.", text)
        self.assertNotIn("Execute Adopt Child", text)
        self.leave(run)

        after = read(self.player_dat)
        kids = struct.unpack_from("<h", after, 210)[0] - kids_before
        self.assertIn(kids, (1, 2))
        db = read(find(inst.module, "DREVPLAY.DAT"))
        self.assertEqual(db[87], kids)


if __name__ == "__main__":
    harness.main()
