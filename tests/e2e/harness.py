"""Whole-program test harness: runs a real executable on a pseudo-terminal (pexpect),
feeds what it writes into a terminal emulator (pyte) and lets a test wait for text on
the screen, send keys and collect the exit code.

    inst = harness.sample_install()
    run = harness.Run(inst.door_argv(node=1))
    run.wait_for("Enter the castle")
    run.send("E")
    code = run.wait_exit()
"""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

import pexpect
import ptyprocess
import pyte

SOURCE = os.environ.get("DREV_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tools"))

DREVMOOR = os.environ.get("DREVMOOR", os.path.join(SOURCE, "build", "drevmoor"))
DREVEDIT = os.environ.get("DREVEDIT", os.path.join(SOURCE, "build", "drevedit"))

_temp_dirs = []

RUN_LOG = "DMDEBUG.TXT"  # the run log, which every run of drevmoor adds to


def files_in(directory):
    """The names in a directory, sorted, without the run log."""
    return sorted(name for name in os.listdir(directory) if name != RUN_LOG)


def temp_name_prefix(kind):
    """The start of the names of this test process's temporary files and directories of a kind
    ("drev-<kind>-<pid>-"): what a killed test process left is known by its id."""
    return "drev-%s-%d-" % (kind, os.getpid())


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def remove_left_over(kind):
    """Removes the temporary files and directories of that kind that test processes which are
    gone left behind (killed before their own clean-up)."""
    directory = tempfile.gettempdir()
    start = "drev-%s-" % kind
    for name in os.listdir(directory):
        pid, dash, _ = name[len(start):].partition("-")
        if not name.startswith(start) or not dash or not pid.isdigit() or int(pid) == os.getpid() or _alive(int(pid)):
            continue
        path = os.path.join(directory, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            try:
                os.unlink(path)
            except OSError:
                pass


def temp_dir():
    """A fresh directory, removed when the test process ends. (Its name keeps to the short
    form: the screens that show a board's paths are recorded with paths of its length.)"""
    path = tempfile.mkdtemp(prefix="drev-e2e-")
    _temp_dirs.append(path)
    return path


def sample_install(directory=None, **options):
    """A fresh sample installation (tools/make_sample_host.py) with the built programs."""
    import make_sample_host

    return make_sample_host.build(directory or temp_dir(), drevmoor=DREVMOOR, drevedit=DREVEDIT, **options)


class Exited(AssertionError):
    pass


# libfaketime, preloaded, makes a semaphore and a shared-memory file named by the process id of
# the first process it is loaded into (the processes that one starts share them) and removes
# them only when that process exits normally: a killed program, and one started through a
# program that execs it (nsenter, a shell's exec), leaves them in /dev/shm. A later process
# that gets the same id then finds its names taken: with both left it runs without them, with
# the shared memory alone it ends ("shm_open failed: File exists"), and the faketime command
# ends at once ("sem_open: File exists"). So every program the tests start clears its own id's
# names before it runs, and they are removed again once it has ended (it has been reaped, and
# ids come round again only after tens of thousands of processes).
_FAKETIME_FILES = ("/dev/shm/faketime_shm_%d", "/dev/shm/sem.faketime_sem_%d")
_running = set()  # the ids of the programs started on a pseudo-terminal and not reaped yet


def forget_faketime_files(pid):
    _running.discard(pid)
    for name in _FAKETIME_FILES:
        try:
            os.unlink(name % pid)
        except FileNotFoundError:
            pass


def _clear_own_faketime_files():
    """In the started child, before it runs the program."""
    forget_faketime_files(os.getpid())


class _Pty_Process(ptyprocess.PtyProcess):
    """ptyprocess's child, whose libfaketime files go once it has been reaped."""

    def wait(self):
        try:
            return super().wait()
        finally:
            if self.terminated:
                forget_faketime_files(self.pid)

    def isalive(self):
        alive = super().isalive()
        if not alive:
            forget_faketime_files(self.pid)
        return alive


class Spawn(pexpect.spawn):
    def _spawnpty(self, args, **kwargs):
        return _Pty_Process.spawn(args, **kwargs)


def spawn(argv, env, cwd=None, dimensions=(25, 80)):
    """pexpect's spawn of argv on a pseudo-terminal of its own, without a time-out, that leaves
    no libfaketime files behind; the test process kills it at its end if it still runs then."""
    child = Spawn(argv[0], list(argv[1:]), env=env, cwd=cwd, dimensions=dimensions, timeout=None,
                  preexec_fn=_clear_own_faketime_files)
    _running.add(child.pid)
    return child


def end_started_programs():
    """Kills the programs the tests started and left running, and removes their libfaketime
    files (those reaped before have had theirs removed then)."""
    for pid in list(_running):
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == 0:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
        except (ChildProcessError, ProcessLookupError):
            pass
        forget_faketime_files(pid)


class Screen_Model(pyte.Screen):
    """pyte's screen, but ESC [ r with no margins given (or zeros) scrolls the whole screen
    again and homes the cursor, as xterm and the Linux console do: pyte 0.8 reads it as a top
    margin of 1 and keeps the bottom one."""

    def set_margins(self, top=None, bottom=None):
        if not top and not bottom:
            super().set_margins()
            self.cursor_position()
            return
        super().set_margins(top, bottom)


def program_env(env=None, faketime=None, fake_monotonic=False):
    """The environment of a run: this process's with the plain waits scaled away, seed 1, an
    ANSI terminal and a UTF-8 locale, then env. faketime: a FAKETIME setting ("@2007-11-30
    10:00:00" frozen, "+0 x60" sixty times as fast); fake_monotonic also runs the program's own
    timing (limits, waits) on it."""
    full_env = dict(os.environ)
    full_env.update({"DREV_DELAY_SCALE": "0", "DREV_SEED": "1", "TERM": "ansi", "LANG": "C.UTF-8"})
    full_env.pop("LC_ALL", None)
    if env:
        full_env.update(env)
    if faketime:
        full_env["FAKETIME"] = faketime
        full_env["LD_PRELOAD"] = _faketime_library()
        if not fake_monotonic:
            full_env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
        # A sanitizer build must accept the preloaded library in front of its runtime.
        full_env["ASAN_OPTIONS"] = "verify_asan_link_order=0:" + full_env.get("ASAN_OPTIONS", "")
    return full_env


def pexpect_exit_code(child):
    """The exit code pexpect read for an ended child: its status, or minus the signal that
    ended it."""
    proc = child.ptyproc
    return proc.exitstatus if proc.exitstatus is not None else -(proc.signalstatus or 0)


def exit_code_if_ended(child):
    """The exit code of a pexpect child that has ended, reaping it unless pexpect did; None
    while it runs."""
    if child.ptyproc.terminated:
        # pexpect reaped it already, on reading the end of its output.
        return pexpect_exit_code(child)
    pid, status = os.waitpid(child.pid, os.WNOHANG)
    if not pid:
        return None
    child.ptyproc.terminated = True
    forget_faketime_files(child.pid)
    return os.waitstatus_to_exitcode(status)


class Run:
    """One run of a program on its own pseudo-terminal."""

    def __init__(self, argv, env=None, cwd=None, rows=25, cols=80, faketime=None, fake_monotonic=False):
        """env, faketime and fake_monotonic: see program_env."""
        full_env = program_env(env, faketime, fake_monotonic)
        self.screen_model = Screen_Model(cols, rows)
        self.stream = pyte.ByteStream(self.screen_model)
        self.raw = b""
        self.exit_code = None
        self.child = spawn(argv, full_env, cwd=cwd, dimensions=(rows, cols))
        # The program itself; a test that starts it through a tracer names it here.
        self.program_pid = self.child.pid

    def _pump(self, timeout):
        """Reads what is there within timeout seconds; False once the program has ended."""
        try:
            data = self.child.read_nonblocking(65536, timeout=timeout)
        except pexpect.TIMEOUT:
            return True
        except pexpect.EOF:
            return False
        self.raw += data
        self.stream.feed(data)
        return True

    def screen(self):
        return list(self.screen_model.display)

    def text(self):
        return "\n".join(self.screen())

    def rows(self):
        """The screen's rows without their trailing blanks."""
        return [line.rstrip() for line in self.screen()]

    def wait_for(self, text, timeout=10):
        """Waits until text is on the screen; fails on a time-out or when the program ends."""
        wait_until(self, lambda: text in self.text(), timeout, text)

    def wait_sent(self, text, timeout=10):
        """Waits until the program has sent text, also when the end of a local run clears the
        screen right after it; fails on a time-out or when the program ends without it."""
        wanted = text.encode()
        wait_until(self, lambda: wanted in self.raw, timeout, text)

    def settle(self, quiet=0.3, timeout=10):
        """Reads until the program has been quiet for the given seconds."""
        deadline = time.monotonic() + timeout
        before = len(self.raw)
        while time.monotonic() < deadline:
            if not self._pump(quiet):
                return
            if len(self.raw) == before:
                return
            before = len(self.raw)

    def send(self, keys):
        if isinstance(keys, str):
            keys = keys.encode("latin-1")
        self.child.send(keys)

    def resize(self, rows, cols):
        """The terminal is made rows x cols (the program gets SIGWINCH), and so is its model."""
        self.settle()
        self.screen_model.resize(rows, cols)
        self.child.setwinsize(rows, cols)

    def hang_up(self):
        """The caller hangs up: the pseudo-terminal's master side closes, nothing more is read."""
        self.child.ptyproc.fileobj.close()
        self._hung_up = True

    def _wait_pid(self, deadline):
        while time.monotonic() < deadline:
            code = exit_code_if_ended(self.child)
            if code is not None:
                return code
            time.sleep(0.02)
        os.kill(self.child.pid, 9)
        raise AssertionError("program did not end after the hang-up")

    def wait_exit(self, timeout=20):
        deadline = time.monotonic() + timeout
        if getattr(self, "_hung_up", False):
            self.exit_code = self._wait_pid(deadline)
            return self.exit_code
        while self._pump(max(0.05, min(0.5, deadline - time.monotonic()))):
            if time.monotonic() > deadline:
                self.child.terminate(force=True)
                raise AssertionError("program did not end; screen:\n%s" % self.text())
        self.child.close()
        self.exit_code = pexpect_exit_code(self.child)
        return self.exit_code


def in_shell_noting_stty(argv, directory, env=None, cwd=None, run_class=Run):
    """A shell that notes the terminal's settings in directory/before, runs the program,
    writes "program ended <code>", and notes them again in directory/after. run_class: Run
    or a class derived from it."""
    quoted = " ".join("'" + a.replace("'", "'\\''") + "'" for a in argv)
    script = 'stty -g > "$D/before"; %s; echo "program ended $?"; stty -g > "$D/after"' % quoted
    full_env = {"D": directory}
    full_env.update(env or {})
    return run_class(["/bin/sh", "-c", script], env=full_env, cwd=cwd)


def dos_lines(path):
    """The lines of a DOS text file; each must end in CR LF."""
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\r\n"):
        raise AssertionError("%s ends inside a line: %r" % (os.path.basename(path), data[-80:]))
    return data.decode("cp437").split("\r\n")[:-1]


def run_log_lines(inst):
    """The lines of the run log of a sample installation."""
    return dos_lines(os.path.join(inst.module, RUN_LOG))


def read_text(path):
    with open(path) as f:
        return f.read()


def wait_for_file(path, timeout=10):
    """Waits until the file is there and holds something."""
    deadline = time.monotonic() + timeout
    while not os.path.exists(path) or not read_text(path).strip():
        if time.monotonic() > deadline:
            raise AssertionError("no " + path)
        time.sleep(0.05)


def stty_noted_twice(directory):
    """The terminal's settings as the shell of in_shell_noting_stty noted them before and
    after the program, once the second note is there."""
    wait_for_file(os.path.join(directory, "after"))
    return read_text(os.path.join(directory, "before")), read_text(os.path.join(directory, "after"))


def child_pid(shell_pid, timeout=10):
    """The process the shell started."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open("/proc/%d/task/%d/children" % (shell_pid, shell_pid)) as f:
            children = f.read().split()
        if children:
            return int(children[0])
        time.sleep(0.05)
    raise AssertionError("the program did not start")


def wait_until(run, condition, timeout=10, awaited=None):
    """Reads the program's output until condition() holds; fails on a time-out, and with Exited
    when the program ends first. awaited: what is waited for, named in the failure."""
    waiting = "" if awaited is None else " waiting for %r" % (awaited,)
    deadline = time.monotonic() + timeout
    while not condition():
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise AssertionError("timed out%s; screen:\n%s" % (waiting, run.text()))
        if not run._pump(min(remaining, 0.2)) and not condition():
            raise Exited("program ended%s; screen:\n%s" % (waiting and " while" + waiting, run.text()))


def _faketime_library():
    for candidate in ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/faketime/libfaketime.so.1"):
        if os.path.exists(candidate):
            return candidate
    raise unittest.SkipTest("libfaketime is not installed")


def remove_temp_dirs():
    for path in _temp_dirs:
        shutil.rmtree(path, ignore_errors=True)
    del _temp_dirs[:]


def main():
    # A stop (SIGTERM) ends the run as Ctrl-C does, so that the clean-up below and at exit runs.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    try:
        unittest.main(verbosity=2)
    finally:
        end_started_programs()
        remove_temp_dirs()
