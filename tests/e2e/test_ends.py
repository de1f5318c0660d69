"""Every end gives the terminal back and the run log tells it. Each mode of both programs is
stopped while it waits: by SIGTERM, SIGINT and SIGHUP with its terminal still there, then read
through the screen model once the shell has written its next line (no scroll region, the
cursor shown, plain colours; a visit's status line gone) with the terminal's settings as the
shell found them; and by a hang-up of the terminal itself. The exit code tells the stop as a
shell expects (128 + the signal), but for a door run's hang-up, the ordinary end its host
expects of a caller who hung up. The run log holds each stopped run's start line first and
its end line, which names the reason, last."""

import os
import signal
import unittest

import harness
import make_sample_host as sample
import sysop_run
from sysop_run import ENTER, Sysop_Run

SIGNAL_ENDS = {
    signal.SIGTERM: "stopped by signal 15 (SIGTERM)",
    signal.SIGINT: "stopped by signal 2 (SIGINT)",
    signal.SIGHUP: "hang-up",
}


def exit_code(mode, sig):
    """128 + the signal; a hang-up is a stop too, but for the caller of a door run."""
    return 0 if sig == signal.SIGHUP and mode.door else 128 + sig


def shell_line(code):
    return "program ended %d" % code


class Mode:
    """A mode brought to a wait: its installation, command line and the answers on the way."""

    def __init__(self, name, prepare, logged=True, local_screen=True, writes_at_end=False, door=False):
        self.name = name
        self.door = door                  # a visit: its caller's hang-up is an ordinary end
        self.prepare = prepare            # () -> (inst, argv, cwd, env, steps)
        self.logged = logged              # the editor keeps no run log
        self.local_screen = local_screen  # a remote caller's screen is the caller's
        self.writes_at_end = writes_at_end  # a visit's exit steps write the player's records back


def visit(port):
    def prepare():
        inst = harness.sample_install()
        sample.write_info(inst.varn, node=1, record=0, port=port)
        return inst, inst.door_argv(node=1), None, None, [("<MORE>", None)]
    return prepare


def sysop_command(word, question, env=None, more_steps=(), **installation):
    def prepare():
        inst = sysop_run.installation(**installation)
        steps = [(question, None)] if not more_steps else [(question, ENTER)] + list(more_steps(inst))
        return inst, [inst.drevmoor, word], inst.module, env, steps
    return prepare


def report_in_its_wait():
    inst = harness.sample_install()
    sample.write_igm_players(inst.module, [dict(Real_Name="Tomas Brenner", Varn_Name="Aldric")])
    # The waits are real: the stop comes during the six seconds before the report is shown.
    return inst, [inst.drevmoor, "REPORT"], inst.module, {"DREV_DELAY_SCALE": "1"}, [
        ("Displaying data file in 6 seconds", None)]


def usage_screen():
    inst = harness.sample_install()
    return inst, [inst.drevmoor], None, None, [("Press any key to carry onward", None)]


def editor():
    inst = harness.sample_install()
    sample.write_igm_players(inst.module, [dict(Real_Name="Tomas Brenner", Varn_Name="Aldric")])
    with open(os.path.join(inst.module, "DREVEDIT.CFG"), "wb") as f:
        f.write(inst.module.encode() + b"\r\n")
    return inst, [inst.drevedit], inst.module, None, [("Quit and Save", None)]


def to_the_debug_wait(inst):
    return [("Enter path to VARN directory:", inst.varn + ENTER), ("DREVMOOR INSTALL DEBUG:", ENTER),
            ("DEBUG: Testing content of IGMDisplayName", None)]


MODES = [
    Mode("visit", visit(port=0), writes_at_end=True, door=True),
    Mode("visit of a remote caller", visit(port=1), local_screen=False, writes_at_end=True, door=True),
    Mode("INSTALL", sysop_command("INSTALL", "Okay to install", with_list=True)),
    # A wait a hundred times as long as its five seconds: only the stop can end it.
    Mode("INSTALL in its debug wait", sysop_command("INSTALL", "Okay to install", {"DREV_DELAY_SCALE": "100"},
                                                   to_the_debug_wait, with_list=True)),
    Mode("CONFIG", sysop_command("CONFIG", "Okay to reconfigure", with_config=True)),
    Mode("REMOVE", sysop_command("REMOVE", "Okay to remove", with_list=True, with_config=True)),
    Mode("REPORT in its wait", report_in_its_wait),
    Mode("usage screen", usage_screen),
    Mode("editor", editor, logged=False),
]


def brought_to_its_wait(run, steps):
    for text, keys in steps:
        if keys is None:
            run.wait_for(text)
        else:
            run.answer(text, keys)


def events_of(inst, pid):
    """The events of one run's lines in the run log, in order."""
    mark = " pid %d " % pid
    return [line.split(mark, 1)[1].split(": ", 1)[1] for line in harness.run_log_lines(inst) if mark in line]


def snapshot(inst):
    """Every data file of the installation, byte for byte (not the run log, not the programs)."""
    return {d + name: sysop_run.read(d + name) for d in (inst.varn, inst.module) for name in harness.files_in(d)
            if name not in ("drevmoor", "drevedit")}


class Ends(unittest.TestCase):
    def check_log(self, mode, inst, pid, reason, code):
        if not mode.logged:
            return
        events = events_of(inst, pid)
        self.assertTrue(events and events[0].startswith("start"), events)
        if code:
            reason += " (exit code %d)" % code
        self.assertRegex(events[-1], r"^end: %s, after \d" % reason.replace("(", r"\(").replace(")", r"\)"))
        self.assertEqual(sum(e.startswith("end: ") for e in events), 1, events)

    def check_terminal(self, mode, run, sent_before, line):
        model = run.screen_model
        self.assertFalse(model.cursor.hidden, "the cursor is shown")
        if not mode.local_screen:
            self.assertEqual(run.raw[sent_before:].decode(), line + "\r\n", "nothing more to the caller")
            return
        self.assertIsNone(model.margins, "the whole screen scrolls")
        row = next(r for r, text in enumerate(run.screen()) if line in text)
        column = run.screen()[row].index(line)
        cells = [model.buffer[row][c] for c in range(column, column + len(line))]
        self.assertEqual({(c.fg, c.bg, c.bold, c.reverse) for c in cells}, {("default", "default", False, False)},
                         "the shell's line comes in plain colours")
        self.assertNotIn("Time left:", run.text(), "no status line is left")

    def test_a_stop_signal_at_a_wait_gives_the_terminal_back_and_logs_the_signal(self):
        for mode in MODES:
            for sig, reason in SIGNAL_ENDS.items():
                with self.subTest(mode=mode.name, signal=sig.name):
                    inst, argv, cwd, env, steps = mode.prepare()
                    d = harness.temp_dir()
                    run = harness.in_shell_noting_stty(argv, d, env=env, cwd=cwd, run_class=Sysop_Run)
                    brought_to_its_wait(run, steps)
                    files = snapshot(inst)
                    pid = harness.child_pid(run.child.pid)
                    if not mode.local_screen:
                        run.settle()
                    sent_before = len(run.raw)
                    os.kill(pid, sig)
                    code = exit_code(mode, sig)
                    run.wait_for(shell_line(code))
                    before, after = harness.stty_noted_twice(d)
                    self.assertEqual(after, before, "the terminal's settings are as they were found")
                    self.check_terminal(mode, run, sent_before, shell_line(code))
                    self.assertEqual(run.wait_exit(), 0)
                    self.check_log(mode, inst, pid, reason, code)
                    if not mode.writes_at_end:
                        self.assertEqual(snapshot(inst), files, "a stopped run writes nothing more")

    def test_a_hang_up_of_the_terminal_at_a_wait_ends_the_run_as_a_hang_up(self):
        for mode in MODES:
            with self.subTest(mode=mode.name):
                inst, argv, cwd, env, steps = mode.prepare()
                run = Sysop_Run(argv, env=env, cwd=cwd)
                brought_to_its_wait(run, steps)
                run.hang_up()
                code = exit_code(mode, signal.SIGHUP)
                self.assertEqual(run.wait_exit(), code)
                self.check_log(mode, inst, run.child.pid, "hang-up", code)


if __name__ == "__main__":
    harness.main()
