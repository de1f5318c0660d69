"""No sysop command leaves a change half made. INSTALL, CONFIG and REMOVE with a directory
they must write in mounted read-only (a bind mount in a private mount namespace): each names
that directory before its first change, ends with its file error, and every file stays byte
for byte. INSTALL and REMOVE killed at each of their file-changing calls in turn: VARN's list
never names the module without its configuration beside it, and the list, the
configuration and the news are each the old file or the new one."""

import concurrent.futures
import os
import subprocess
import unittest

import harness
import integrity
import sysop_run
from sysop_run import ENTER, Sysop_Run, lines, read

WORKERS = max(2, min(8, os.cpu_count() or 2))
OTHER_PROGRAM = ["/opt/boards/tavern/tavern /N* /G/opt/boards/varn", "`2The Tavern"]
ANNOUNCEMENT = [
    " ",
    "  `$A mysterious `!Drevmoor Castle `$was discovered in the Forest today.",
    "  `%Its haunted so watch out for haunts while you explore it.",
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-",
]


def read_only_mounts_work():
    """Why read-only bind mounts cannot be made here, or None when they can."""
    if os.geteuid() != 0:
        return "a read-only bind mount needs root"
    d = harness.temp_dir()
    try:
        done = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                               'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && ! touch "$0/x"', d],
                              capture_output=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "unshare failed: %s" % e
    if done.returncode != 0:
        return "no private read-only bind mount here: %s" % done.stderr.decode(errors="replace").strip()
    return None


def with_read_only(directory, argv):
    """argv run in a mount namespace of its own in which directory is mounted read-only; the
    shell enters its current directory again, through the mount."""
    script = 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && cd "$PWD" && exec "$@"'
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, directory] + list(argv)


def snapshot(*directories):
    """Every file of the directories (the run log aside) with its bytes."""
    return {directory + name: read(directory + name) for directory in directories
            for name in harness.files_in(directory)}


class Read_Only_Directory(unittest.TestCase):
    def setUp(self):
        reason = read_only_mounts_work()
        if reason:
            self.skipTest(reason)

    def test_a_command_names_the_directory_it_cannot_write_and_changes_nothing(self):
        # (command, the read-only directory, the answers before its box)
        install = lambda inst: sysop_run.install_steps(inst)
        cases = [
            ("INSTALL", "module", lambda inst: install(inst)[:6]),
            ("INSTALL", "varn", lambda inst: install(inst)[:3]),
            ("CONFIG", "module", lambda inst: [("Okay to reconfigure", ENTER)]),
            ("REMOVE", "module", lambda inst: [("Okay to remove", ENTER)]),
            ("REMOVE", "varn", lambda inst: [("Okay to remove", ENTER)]),
        ]
        for command, which, answers in cases:
            with self.subTest(command=command, read_only=which):
                inst = sysop_run.installation(with_list=True, with_config=command != "INSTALL")
                if command == "REMOVE":
                    sysop_run.write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS + OTHER_PROGRAM + [
                        sysop_run.entry_line(inst), sysop_run.DISPLAY_NAME])
                directory = getattr(inst, which)
                before = snapshot(inst.varn, inst.module)
                run = Sysop_Run(with_read_only(directory, [inst.drevmoor, command]), cwd=inst.module)
                run.answers(answers(inst))
                run.wait_shown("Unable to create files in " + directory + " (error 5, access denied). "
                               "Nothing was changed. Make that directory writable, then run this command again.")
                run.send(ENTER)
                self.assertEqual(run.wait_exit(), 5)
                self.assertIn("DREVMOOR: error 5 (access denied) create files in " + directory, run.text())
                self.assertEqual(snapshot(inst.varn, inst.module), before)


class Kill_Part_Way(unittest.TestCase):
    """One command run again and again on a fresh installation, killed at its k-th
    file-changing call, for every k of a whole run."""

    def sweep(self, make, drive, check):
        """make() -> an installation; drive(inst, env) -> the run's exit code; check(inst) ->
        the problems of its files. Gives the problems of every kill point."""
        counted = make()
        log = os.path.join(harness.temp_dir(), "calls.log")
        self.assertEqual(drive(counted, {"DREV_FAULT": "count", "DREV_FAULT_LOG": log}), 0)
        self.assertEqual(check(counted), [])
        calls = {number: kind + " " + path for number, _, kind, path, _ in integrity.file_calls(log)}
        self.assertGreater(len(calls), 10)

        def one(k):
            inst = make()
            code = drive(inst, {"DREV_FAULT": "kill@%d" % k})
            found = [] if code == -9 else ["not killed (exit %s)" % code]
            return ["kill at call %d (%s): %s" % (k, calls[k], p) for p in found + check(inst)]

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            return [p for found in pool.map(one, sorted(calls)) for p in found]

    @staticmethod
    def answered(inst, command, steps, env):
        """The command run with its answers until they are done or it is killed."""
        run = Sysop_Run([inst.drevmoor, command], cwd=inst.module, env=env)
        try:
            run.answers(steps)
        except harness.Exited:
            pass
        return run.wait_exit()

    @staticmethod
    def entries(inst):
        """Where the list names the module, and what follows each such line."""
        listed = lines(inst.varn + "3RDPARTY.DAT")
        return [(i, listed[i + 1] if i + 1 < len(listed) else None)
                for i, line in enumerate(listed) if inst.drevmoor in line and not line.startswith(";")]

    def test_install_never_lists_the_module_without_its_configuration(self):
        old_list = sysop_run.COMMENTS + OTHER_PROGRAM

        def make():
            inst = sysop_run.installation(with_list=True)
            sysop_run.write_lines(inst.varn + "3RDPARTY.DAT", old_list)
            return inst

        def check(inst):
            problems = []
            listed = lines(inst.varn + "3RDPARTY.DAT")
            new_list = old_list + [sysop_run.entry_line(inst), sysop_run.DISPLAY_NAME]
            if listed not in (old_list, new_list):
                problems.append("the list is neither the old one nor the new one: %r" % listed[len(old_list):])
            config = inst.module + "DREVMOOR.DAT"
            configured = [inst.varn, inst.module, "MORGAN STILES", "GATEKEEPER", "SAMPLE HOLLOW", "10"]
            if os.path.exists(config) and lines(config) != configured:
                problems.append("a configuration that is not the new one: %r" % lines(config))
            if self.entries(inst) and not os.path.exists(config):
                problems.append("VARN lists the module without its configuration")
            news = lines(inst.varn + "LOGNOW.TXT")[len(sysop_run.NEWS_HEADER):]
            if news not in ([], ANNOUNCEMENT):
                problems.append("the news holds part of the announcement: %r" % news)
            return problems

        steps = lambda inst: sysop_run.install_steps(inst)
        problems = self.sweep(make, lambda inst, env: self.answered(inst, "INSTALL", steps(inst), env), check)
        self.assertEqual(problems, [])

    def test_remove_deletes_the_configuration_only_once_the_list_no_longer_names_the_module(self):
        def make():
            inst = sysop_run.installation(with_config=True)
            sysop_run.write_lines(inst.varn + "3RDPARTY.DAT", sysop_run.COMMENTS + OTHER_PROGRAM + [
                sysop_run.entry_line(inst), sysop_run.DISPLAY_NAME])
            return inst

        def check(inst):
            problems = []
            listed = lines(inst.varn + "3RDPARTY.DAT")
            if listed not in (sysop_run.COMMENTS + OTHER_PROGRAM + [sysop_run.entry_line(inst), sysop_run.DISPLAY_NAME],
                              sysop_run.COMMENTS + OTHER_PROGRAM):
                problems.append("the list is neither the old one nor the new one: %r" % listed)
            if self.entries(inst) and not os.path.exists(inst.module + "DREVMOOR.DAT"):
                problems.append("VARN lists the module without its configuration")
            return problems

        # The whole removal, every data file deleted.
        steps = [("Okay to remove", ENTER), ("Un-Install Notice was added to LOGNOW.TXT file.", ENTER),
                 ("First stage of Drevmoor Castle Un-Install is completed.", ENTER),
                 ("Do you wish to SKIP deleting IGM data files?", "n")]
        for question in ("Player Database File?", "Player Database Backup File?", "Time/Date Usage File?",
                         "Usage Reports File?", "IGM Config File?", "config file used by DREVEDIT.EXE?"):
            steps += [(question, "y"), ("Used file:", ENTER)]
        problems = self.sweep(make, lambda inst, env: self.answered(inst, "REMOVE", steps, env), check)
        self.assertEqual(problems, [])


if __name__ == "__main__":
    harness.main()
