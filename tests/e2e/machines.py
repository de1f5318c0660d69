"""Machines for whole-program tests: each one a namespace of this kernel with a host name and a
boot id of its own (unshare --uts --mount, hostname, a file bind-mounted over the kernel's boot
id), all over the same disk. The programs on two of them take each other for programs of two
machines: a lock's holder of the other one is judged by the advisory locks, which reach every
namespace as a network disk's working lock manager reaches every machine, and by the stale
time. Needs root; whatever cannot be had raises Unavailable with the reason, for a skip.

    machine = Machine("drev-machine-1")   stands until stop() or the end of the test process
    machine.argv(argv)                    argv run on it (nsenter: the same process, no fork)
    start(count)                          count machines, drev-machine-1 on
    strace_argv(argv, calls, delay_ms)    argv under strace: the first of the system calls made
                                          (e.g. "rename,renameat,renameat2") returns after delay_ms
                                          (every=True: each one made starts after delay_ms)
    traced_program(run)                   the pid of the program a Run started under strace
    process_state(pid)                    its state letter ("t" while strace holds it)
    wait_until(condition, timeout, what)
"""

import atexit
import os
import shutil
import subprocess
import tempfile
import time
import uuid

import harness

BOOT_ID = "/proc/sys/kernel/random/boot_id"

# The machine's first process: names the machine, puts its boot id in place and then holds the
# namespaces for as long as its standard input stays open, which is as long as the test runs.
_SET_UP = 'hostname "$1" && mount --bind "$2" %s && echo ready && exec cat >/dev/null' % BOOT_ID


class Unavailable(Exception):
    pass


def _need_tools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise Unavailable("%s not installed" % ", ".join(missing))


class Machine:
    def __init__(self, name):
        if os.geteuid() != 0:
            raise Unavailable("machines of their own need root (unshare, mount)")
        _need_tools("unshare", "nsenter", "hostname", "mount")
        self.name = name
        self.boot = str(uuid.uuid4())
        harness.remove_left_over("boot")
        fd, self.boot_file = tempfile.mkstemp(prefix=harness.temp_name_prefix("boot"))
        with os.fdopen(fd, "w") as f:
            f.write(self.boot + "\n")
        self.holder = subprocess.Popen(["unshare", "--uts", "--mount", "--", "/bin/sh", "-c", _SET_UP, "sh",
                                        name, self.boot_file], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
        if self.holder.stdout.readline().strip() != b"ready":
            reason = self.holder.stderr.read().decode(errors="replace").strip()
            self.stop()
            raise Unavailable("no namespace of its own for a machine: " + (reason or "unshare failed"))
        atexit.register(self.stop)
        seen = subprocess.run(self.argv(["/bin/sh", "-c", "hostname; cat " + BOOT_ID]), capture_output=True, text=True)
        if seen.stdout.split() != [name, self.boot]:
            self.stop()
            raise Unavailable("the namespace of %s shows %r" % (name, seen.stdout + seen.stderr))

    def argv(self, argv):
        return ["nsenter", "--target", str(self.holder.pid), "--uts", "--mount", "--"] + list(argv)

    def stop(self):
        for pipe in (self.holder.stdin, self.holder.stdout, self.holder.stderr):
            pipe.close()
        self.holder.wait()
        self._remove_boot_file()

    def _remove_boot_file(self):
        if os.path.exists(self.boot_file):
            os.unlink(self.boot_file)


def start(count):
    machines = []
    try:
        for number in range(1, count + 1):
            machines.append(Machine("drev-machine-%d" % number))
    except Unavailable:
        for machine in machines:
            machine.stop()
        raise
    return machines


def strace_argv(argv, calls, delay_ms, every=False):
    """Checks that strace can trace here (raises Unavailable when not). every: each of the calls
    made waits delay_ms before it is carried out."""
    _need_tools("strace")
    probe = subprocess.run(["strace", "-qq", "-o", "/dev/null", "--", "/bin/true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise Unavailable("strace cannot trace here: " + probe.stderr.strip())
    delay = "delay_enter=%d" % (delay_ms * 1000) if every else "delay_exit=%d:when=1" % (delay_ms * 1000)
    return ["strace", "-f", "-qq", "-o", "/dev/null", "--seccomp-bpf", "-e", "trace=" + calls,
            "-e", "inject=%s:%s" % (calls, delay), "--"] + list(argv)


def traced_program(run):
    return harness.child_pid(run.child.pid)


def process_state(pid):
    """The state letter of /proc/PID/stat ("t" while strace holds it), or None once it has gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.01)
