"""INSTALL, CONFIG and REMOVE say what they did: once the screen is given back, an account on
standard output names each file made, written, copied or deleted by its full path and each
entry added to VARN's list or taken out of it, in the order of the changes; a command that
changed nothing says so, also when Cancel or Ctrl-C ended it. The run log holds the same
changes, one line each."""

import os
import unittest

import harness
import sysop_run
from sysop_run import CTRL_C, ENTER, ESC, Sysop_Run, write_lines

DISCOVERY = "the news of the castle's discovery"
DISAPPEARANCE = "the news of the castle's disappearance"


def account(run, command):
    """The account's lines, which come after everything drawn: no byte for the screen follows."""
    text = run.raw.decode("utf-8", "replace")
    tail = text[text.rindex("DREVMOOR %s changed" % command):]
    assert "\x1b" not in tail, "the account comes after the screen is given back: %r" % tail
    return tail.replace("\r\n", "\n").rstrip("\n").split("\n")


def logged_changes(inst, run, command):
    """The run's lines in the run log between its start and its end."""
    mark = " pid %d %s: " % (run.child.pid, command)
    events = [line.split(mark, 1)[1] for line in harness.run_log_lines(inst) if mark in line]
    return [e for e in events if not e.startswith(("start", "end: "))]


class Account(unittest.TestCase):
    def check_logged(self, inst, run, command, lines):
        """Each change of the account is one line of the run log, its details after it."""
        expected = []
        for line in lines[1:]:
            if line.startswith("      "):
                expected[-1] += (" " if expected[-1].endswith(":") else " | ") + line.strip()
            else:
                expected.append(line.strip())
        self.assertEqual(logged_changes(inst, run, command), expected)

    def test_install_names_each_file_and_the_entry_in_the_order_written(self):
        for new_files in (False, True):
            with self.subTest(new_files=new_files):
                inst = sysop_run.installation(with_list=not new_files, with_news=not new_files)
                varn, module = inst.varn, inst.module
                run = sysop_run.install(inst, new_list=new_files, new_news=new_files)
                entry = sysop_run.entry_line(inst)
                lines = account(run, "INSTALL")
                self.assertEqual(lines, ["DREVMOOR INSTALL changed:",
                                         "  wrote " + module + "DREVMOOR.DAT"] +
                                 (["  made " + varn + "3RDPARTY.DAT with its five comment lines"] if new_files else []) +
                                 ["  copied %s3RDPARTY.DAT to %s3RDPARTY.CWI" % (varn, varn),
                                  "  added to " + varn + "3RDPARTY.DAT the entry:",
                                  "      " + entry,
                                  "      " + sysop_run.DISPLAY_NAME] +
                                 (["  made " + varn + "LOGNOW.TXT with its two head lines"] if new_files else []) +
                                 ["  added to " + varn + "LOGNOW.TXT " + DISCOVERY])
                self.check_logged(inst, run, "INSTALL", lines)
                # It stands on the terminal once the program has ended.
                self.assertEqual(run.rows()[0], "DREVMOOR INSTALL changed:")

    def test_an_install_for_a_module_elsewhere_names_the_old_configuration_it_deleted(self):
        inst = sysop_run.installation(with_list=True, with_config=True)
        elsewhere = os.path.realpath(harness.temp_dir()) + "/"
        with open(elsewhere + "drevmoor", "wb") as f:
            f.write(b"a copy of the program")
        run = sysop_run.install(inst, module=elsewhere)
        lines = account(run, "INSTALL")
        self.assertEqual(lines[1], "  wrote " + elsewhere + "DREVMOOR.DAT")
        self.assertEqual(lines[-1], "  deleted " + inst.module + "DREVMOOR.DAT")
        self.check_logged(inst, run, "INSTALL", lines)

    def test_remove_names_the_copies_each_entry_taken_out_and_each_file_deleted(self):
        inst = sysop_run.installation(with_config=True)
        varn, module = inst.varn, inst.module
        ours = sysop_run.entry_line(inst)
        other = ["/opt/boards/tavern/tavern /N* /G/opt/varn", "`2The Tavern"]
        write_lines(varn + "3RDPARTY.DAT", sysop_run.COMMENTS + [ours, sysop_run.DISPLAY_NAME] + other +
                    [ours.upper(), "`!Drevmoor Castle"])
        write_lines(varn + "3RDPARTY.CWI", ["left by INSTALL"])
        write_lines(module + "DREVPLAY.DAT", ["players"])
        run = Sysop_Run([inst.drevmoor, "REMOVE"], cwd=module)
        run.answers([("Okay to remove", ENTER), ("Un-Install Notice was added", ENTER),
                     ("First stage of Drevmoor Castle Un-Install is completed.", ENTER),
                     ("Do you wish to SKIP deleting IGM data files?", "n"),
                     ("Do you want to delete the IGM's Player Database File?", "y"),
                     ("The IGM's DREVPLAY.DAT file has been deleted.", ENTER),
                     # Yes for a file that is not there: nothing deleted, nothing told.
                     ("Do you want to delete the Player Database Backup File?", "y"),
                     ("The IGM's DREVBACK.DAT file has been deleted.", ENTER)])
        for question in ("Time/Date Usage File?", "Usage Reports File?", "IGM Config File?",
                         "config file used by DREVEDIT.EXE?"):
            run.answers([(question, "n"), ("was not deleted, as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        lines = account(run, "REMOVE")
        self.assertEqual(lines, [
            "DREVMOOR REMOVE changed:",
            "  deleted " + varn + "3RDPARTY.CWI",
            "  copied %s3RDPARTY.DAT to %s3RDPARTY.CWR" % (varn, varn),
            "  copied %s3RDPARTY.DAT to %s3RDPARTY.BAK" % (varn, varn),
            "  took out of " + varn + "3RDPARTY.DAT the entry:", "      " + ours, "      " + sysop_run.DISPLAY_NAME,
            "  took out of " + varn + "3RDPARTY.DAT the entry:", "      " + ours.upper(), "      `!Drevmoor Castle",
            "  added to " + varn + "LOGNOW.TXT " + DISAPPEARANCE,
            "  deleted " + module + "DREVPLAY.DAT",
        ])
        self.check_logged(inst, run, "REMOVE", lines)

        # Again: the list holds no entry any more, and is written as it is.
        run = Sysop_Run([inst.drevmoor, "REMOVE"], cwd=module)
        run.answers([("Okay to remove", ENTER), ("Un-Install Notice was added", ENTER),
                     ("First stage of Drevmoor Castle Un-Install is completed.", ENTER),
                     ("Do you wish to SKIP deleting IGM data files?", "y"), ("SKIPPED as requested.", ENTER)])
        self.assertEqual(run.wait_exit(), 0)
        self.assertIn("  wrote " + varn + "3RDPARTY.DAT again: it held no entry of this program",
                      account(run, "REMOVE"))

    def test_config_names_the_configuration_it_wrote(self):
        for save in ("y", "n"):
            with self.subTest(save=save):
                inst = sysop_run.installation(with_config=True)
                run = Sysop_Run([inst.drevmoor, "CONFIG"], cwd=inst.module)
                run.answers([("Okay to reconfigure", ENTER), ("Using CANCEL button", ENTER),
                             ("Sysop's VARN Name:", ENTER), ("BBS Name:", ENTER),
                             ("Max Visits per Day allowed (MAX(10)", ENTER),
                             ("Do you wish to SAVE your changes to DREVMOOR.DAT now?", save),
                             ("DREVMOOR CONFIG", ENTER)])
                self.assertEqual(run.wait_exit(), 0)
                lines = account(run, "CONFIG")
                self.assertEqual(lines, ["DREVMOOR CONFIG changed:", "  wrote " + inst.module + "DREVMOOR.DAT"]
                                 if save == "y" else ["DREVMOOR CONFIG changed nothing."])
                self.check_logged(inst, run, "CONFIG", lines)

    def test_a_command_ended_before_its_first_change_says_it_changed_nothing(self):
        for word, question, keys, code in (("INSTALL", "Okay to install", ESC, 0),
                                           ("CONFIG", "Okay to reconfigure", "c", 0),
                                           ("REMOVE", "Okay to remove", ESC, 0),
                                           ("INSTALL", "Okay to install", CTRL_C, 130)):
            with self.subTest(word=word, keys=keys):
                inst = sysop_run.installation(with_list=True, with_config=True)
                run = Sysop_Run([inst.drevmoor, word], cwd=inst.module)
                run.answer(question, keys)
                self.assertEqual(run.wait_exit(), code)
                self.assertEqual(account(run, word), ["DREVMOOR %s changed nothing." % word])
                self.assertEqual(logged_changes(inst, run, word), [])


if __name__ == "__main__":
    harness.main()
