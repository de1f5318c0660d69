"""The sysop commands INSTALL, CONFIG and REMOVE driven on a pseudo-terminal: a run that
answers dialogs one by one, and a module directory or sample installation to run them in.

    run = sysop_run.Sysop_Run([exe, "INSTALL"], cwd=module)
    run.answer("Okay to install", "\\r")      # waits for the dialog drawn after the last key
"""

import os
import shutil

import harness
import make_sample_host as sample

ENTER, ESC, TAB, BACK_TAB, LEFT, RIGHT = "\r", "\x1b", "\t", "\x1b[Z", "\x1b[D", "\x1b[C"
UP, DOWN = "\x1b[A", "\x1b[B"
BACKSPACE, CTRL_C, CTRL_U = "\x7f", "\x03", "\x15"

COMMENTS = [
    ";-=-=-=-= VARN'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
    ";EXAMPLE OF CORRECT USAGE:",
    ";C:\\VARN\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE VARN.EXE INTERJECT NODE #)",
    ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS",
    ";(YES, TWO LINES ARE NEEDED FOR EACH APP)",
]
NEWS_HEADER = sample.news_header()
DISPLAY_NAME = "`!The Drevmoor Castle`0 v2.30"


class Sysop_Run(harness.Run):
    """A run whose dialogs are answered in turn: answer() waits until the text has been
    drawn since the previous answer, so a dialog still on the screen from before never
    takes the keys meant for the next one."""

    def __init__(self, argv, **kwargs):
        super().__init__(argv, **kwargs)
        self.mark = 0

    def drawn(self, text):
        return text in self.text() and text.encode("utf-8") in self.raw[self.mark:]

    def wait_drawn(self, text, timeout=20):
        harness.wait_until(self, lambda: self.drawn(text), timeout, text)

    def shown(self):
        """The screen's text with the window frames and the line breaks taken out."""
        return " ".join(" ".join(row.strip(" \u2551") for row in self.screen()).split())

    def wait_shown(self, text, timeout=20):
        """Waits until text stands whole on the screen, however its window wraps it: a
        window's title is drawn before its text, so a test that reads the text waits for it."""
        wanted = " ".join(text.split())
        harness.wait_until(self, lambda: wanted in self.shown(), timeout, text)

    def answer(self, text, keys):
        self.wait_drawn(text)
        self.mark = len(self.raw)
        self.send(keys)

    def answers(self, steps):
        for text, keys in steps:
            self.answer(text, keys)


def read(path):
    with open(path, "rb") as f:
        return f.read()


lines = harness.dos_lines  # (path) -> the lines of a DOS text file, each ended by CR LF
write_lines = sample.write_dos_lines  # (path, lines)


def installation(with_list=False, with_news=True, with_config=False):
    """A sample installation whose module directory holds the programs; the list, the news and
    the configuration only when asked for (the configuration as the sample writes it)."""
    inst = harness.sample_install()
    if not with_news:
        os.remove(inst.varn + "LOGNOW.TXT")
    if not with_config:
        os.remove(inst.module + "DREVMOOR.DAT")
    if with_list:
        write_lines(inst.varn + "3RDPARTY.DAT", COMMENTS)
    return inst


def entry_line(inst):
    """The first line of the module's entry as INSTALL writes it for this installation."""
    return inst.drevmoor + " /N* /G" + inst.varn.rstrip("/")


def install_steps(inst, varn=None, module=None, version=True, names=("Morgan Stiles", "Gatekeeper",
                  "Sample Hollow"), visits=None, new_list=False, new_news=False, listed=False):
    """The answers of one whole INSTALL: the directories (the installation's own unless
    given), the version question, the three names and the visits (Enter keeps 10); every
    question comes before the boxes that tell what was written. listed: VARN's list holds an
    entry of the program already, which a notice tells before the version question."""
    varn = inst.varn if varn is None else varn
    module = inst.module if module is None else module
    steps = [("Okay to install The Drevmoor Castle v2.30 IGM?", ENTER),
             ("Enter path to VARN directory:", varn + ENTER),
             ("DREVMOOR INSTALL DEBUG:", ENTER)]
    if listed:
        steps += [("already lists this IGM", ENTER)]
    steps += [("Include version data in the 3RDPARTY.DAT IGM entry line?", "y" if version else "n"),
             ("Version data was %s" % ("included" if version else "omitted"), ENTER),
             ("Enter path to IGM directory:", module + ENTER),
             ("Sysop's First/Last Name:", names[0] + ENTER),
             ("Sysop's VARN Name:", names[1] + ENTER),
             ("BBS Name:", names[2] + ENTER),
             ("Max Visits per Day allowed (MAX(10)",
              ENTER if visits is None else BACKSPACE * 2 + str(visits) + ENTER)]
    if new_list:
        steps += [("DREVMOOR INSTALL ERROR:", ENTER), ("A new 3RDPARTY.DAT file has been created", ENTER)]
    steps += [("DREVMOOR INSTALL DEBUG #2:", ENTER)]
    if new_news:
        steps += [("LOGNOW.TXT file!", ENTER), ("A new LOGNOW.TXT file has been created", ENTER)]
    steps += [("Drevmoor Castle IGM Install Completed", ENTER)]
    return steps


def install(inst, **options):
    """One whole INSTALL run from the module directory; its exit code must be 0."""
    run = Sysop_Run([inst.drevmoor, "INSTALL"], cwd=inst.module)
    run.answers(install_steps(inst, **options))
    assert run.wait_exit() == 0, run.text()
    return run
