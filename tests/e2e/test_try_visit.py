"""tools/try-visit as a new sysop runs it: it builds only the two programs, in Release and in
a build folder of its own, lays out the sample board, plays the visit, and then tells where the
board lies and how to play again, run REPORT and open the editor on it; each of those
commands works as told, and the sample's DREVMOOR.DAT holds the paths as INSTALL writes them."""

import os
import re
import unittest

import golden_visits
import harness
import make_sample_host as sample
from sysop_run import Sysop_Run

TRY_VISIT = os.path.join(harness.SOURCE, "tools", "try-visit")


class Try_Visit(unittest.TestCase):
    def test_it_builds_the_two_programs_plays_and_tells_how_to_go_on(self):
        build = os.path.join(harness.temp_dir(), "build")
        board = os.path.join(harness.temp_dir(), "sample")
        run = harness.Run([TRY_VISIT, board], env={"BUILD_DIR": build})
        run.wait_for("You begin your trip", timeout=240)
        run.program_pid = harness.child_pid(run.child.pid)  # the visit, below the script
        self.assertEqual(golden_visits.drive(run, "EX"), [])
        self.assertEqual(run.wait_exit(), 0)

        # Only the two programs, in a Release build: no test program was built.
        self.assertIn("CMAKE_BUILD_TYPE:STRING=Release", harness.read_text(os.path.join(build, "CMakeCache.txt")))
        executables = sorted(name for name in os.listdir(build)
                             if os.path.isfile(os.path.join(build, name)) and os.access(os.path.join(build, name), os.X_OK))
        self.assertEqual(executables, ["drevedit", "drevmoor"])
        self.assertFalse(os.path.exists(os.path.join(build, "tests")))

        board = os.path.realpath(board)
        varn, module = board + "/varn/", board + "/module/"
        told = run.raw.decode("utf-8", "replace").replace("\r\n", "\n")
        told = told[told.rindex("\nThe visit ended"):].strip("\n")
        self.assertEqual(told.split("\n"), [
            "The visit ended (exit code 0). The sample board lies in %s:" % board,
            "  VARN's directory    " + varn,
            "  module directory    %s  (DREVMOOR.DAT, DREVPLAY.DAT, the run log DMDEBUG.TXT)" % module,
            "Play again:           %sdrevmoor /N1 /G%s" % (module, varn),
            "The usage report:     %sdrevmoor REPORT" % module,
            "The player database:  cd %s && ./drevedit" % module.rstrip("/"),
            "                      (its first start there asks for the module directory: answer .)",
        ])
        # The paths as INSTALL writes them: a Linux path keeps its letter case.
        self.assertEqual(sample.read_info(varn)[0], "0")
        self.assertEqual(harness.dos_lines(module + "DREVMOOR.DAT")[:2], [varn, module])
        self.assertEqual([p["Varn_Name"] for p in sample.read_igm_players(module)], ["Aldric"])

        # Each command told works as it says, given to a shell as the sysop would give it.
        commands = {line.split(":", 1)[0]: line.split(":", 1)[1].strip() for line in told.split("\n")[3:6]}
        again = harness.Run(["/bin/sh", "-c", "exec " + commands["Play again"]])
        again.wait_for("You begin your trip")
        self.assertNotIn(b"Invalid", again.raw, "the sample's configuration fits: nothing repaired")
        again.hang_up()
        self.assertEqual(again.wait_exit(), 0)
        report = harness.Run(["/bin/sh", "-c", "exec " + commands["The usage report"]])
        self.assertEqual(golden_visits.drive(report, ""), [])  # a key at each pause of its pager
        self.assertEqual(report.wait_exit(), 0)
        self.assertIn("Aldric", harness.read_text(module + "DREV-USE.TXT"))
        editor = Sysop_Run(["/bin/sh", "-c", commands["The player database"].replace("&& ", "&& exec ")])
        editor.answer("Enter directory path to DrevMoor IGM", ".\r")
        editor.wait_for("(2) VARN Name    : Aldric")
        self.assertEqual(harness.dos_lines(module + "DREVEDIT.CFG"), [module])
        editor.send("q")
        editor.answer("Credits:", "\r")
        self.assertEqual(editor.wait_exit(), 0)

    def test_a_fresh_machine_needs_two_commands(self):
        readme = harness.read_text(os.path.join(harness.SOURCE, "README.md"))
        fresh = readme[readme.index("## Set-up on a fresh machine"):]
        fresh = fresh[:fresh.index("\n## ", 1)]
        block = re.search(r"```\n(.*?)```", fresh, re.S).group(1)
        self.assertEqual([line.split()[0] for line in block.strip().split("\n")], ["tools/try-visit", "tools/run-tests"])


if __name__ == "__main__":
    harness.main()
