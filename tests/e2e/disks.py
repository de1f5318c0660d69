"""The disk that machines (machines.py) share a board over, of three kinds:

    shared   the directory itself in every machine: one kernel's byte locks reach all of them,
             as a network disk's working lock manager reaches every machine;
    views    each machine sees the directory through a FUSE view of its own (bindfs, lock
             forwarding off, mounted inside the machine's mount namespace): each view keeps its
             own byte locks, flock and fcntl alike, as SMB/CIFS, NFS mounted nolock or
             local_lock=all, and any FUSE view do;
    sshfs    a real network file system: an OpenSSH server that this module starts on
             127.0.0.1 serves the directory, each machine mounts it with sshfs inside its own
             mount namespace (no unnamed files, byte locks kept per mount).

    disk = start("views", machines)   raises machines.Unavailable with the reason
    disk.root                         make boards under it: the same path on every machine
    disk.seen_from(machine, path)     path as that machine sees it (through its view), for
                                      writing a file as a program of that machine would
    disk.byte_locks_cross(kind)       (fcntl or flock) whether a byte lock taken through one
                                      machine's view stops another machine, and whether it
                                      stops a second process of the same machine
    disk.stop()                       unmounts, stops the server, removes the directory

Needs root and /dev/fuse for the FUSE kinds. Everything it starts dies with the test process
(a parent-death signal) and stop() runs at exit; a directory that a killed test run left is
removed by the next start. The mount options, and why (sysops' own mounts are the thing being
modelled, so each program's defaults unless the test cannot work without):
  bindfs -f: stays in the foreground, so the test owns its process; --disable-lock-forwarding:
      today's default said out loud, as bindfs asks those who rely on it to (the kernel then
      keeps each view's byte locks to that view). Nothing else: single-threaded, bindfs's
      default.
  sshfs -f: the same; -F /dev/null, -p, IdentityFile, IdentitiesOnly, UserKnownHostsFile,
      GlobalKnownHostsFile, StrictHostKeyChecking=yes, BatchMode=yes: only the ssh client's
      way to the private server (no ssh configuration of the machine, no agent, no prompt, the
      server's key checked); fsname: the mount's name in the mount table. Everything else
      stays at sshfs's defaults, which are what a sysop's mount has: dir_cache=yes (names and
      attributes kept for dcache_timeout=20 s: one machine may see a lock file for a while
      after the other deleted it, which the lock files must live with), the kernel's
      entry_timeout and attr_timeout of 1 s and negative_timeout 0, no kernel_cache, no
      reconnect (a lost connection is a test failure, not something to paper over), no
      workaround (renames over an existing name go through the server's posix-rename), hard
      links through the server's extension (each link shows a link count of 1).
The server: sshd -D -e -f its own sshd_config (127.0.0.1 and a free port only, root by key
only, no PAM, no passwords, sftp inside sshd, no pid file), in a mount namespace of its own
whose /run is a private tmpfs for sshd's privilege-separation directory.
"""

import atexit
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import harness
import machines as machine_namespaces

KINDS = ("shared", "views", "sshfs")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
SSHD = "/usr/sbin/sshd"
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """In a started child: SIGTERM once the test process is gone (even when it was killed).
    Start such children from the main thread only: the signal follows the thread that forked."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def _need(*tools):
    missing = [t for t in tools if shutil.which(t) is None and not os.path.exists(t)]
    if missing:
        raise machine_namespaces.Unavailable("%s not installed (tools/run-tests installs them)" % ", ".join(missing))


def _need_fuse():
    if not os.path.exists("/dev/fuse"):
        raise machine_namespaces.Unavailable("no /dev/fuse on this machine: no FUSE views")
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        raise machine_namespaces.Unavailable("/dev/fuse cannot be opened: %s" % error)


def _mounted(machine, path, fstype):
    """Whether the machine's namespace has a mount at path whose type begins with fstype."""
    try:
        with open("/proc/%d/mountinfo" % machine.holder.pid) as f:
            for line in f:
                fields = line.split()
                dash = fields.index("-")
                if fields[4] == path and fields[dash + 1].startswith(fstype):
                    return True
    except (OSError, ValueError):
        pass
    return False


class _Daemon:
    """A process started for the disk (bindfs, sshfs, sshd), which dies with the test process;
    what it says on standard error is kept for the reason of a failure."""

    def __init__(self, argv, what):
        self.what = what
        self.process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, preexec_fn=_die_with_parent)
        self.said = b""
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for chunk in iter(lambda: self.process.stderr.read1(4096), b""):
            self.said = (self.said + chunk)[-4000:]

    def ended(self):
        return self.process.poll() is not None

    def reason(self):
        self._reader.join(1)
        return "%s ended with %s: %s" % (self.what, self.process.returncode,
                                         self.said.decode(errors="replace").strip() or "no message")

    def stop(self, timeout=10):
        if self.process.poll() is None:
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.terminate()
                try:
                    self.process.wait(5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        self._reader.join(5)
        self.process.stderr.close()


def _wait_for(condition, daemon, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if daemon.ended():
            raise machine_namespaces.Unavailable("%s: %s" % (what, daemon.reason()))
        if time.monotonic() > deadline:
            daemon.process.terminate()
            daemon.stop()
            raise machine_namespaces.Unavailable("%s: not ready after %d s (%s)" % (what, timeout, daemon.reason()))
        time.sleep(0.02)


def _run(argv):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True)


def _unmount(machine, path):
    """Unmounts path in the machine's namespace: lazily if it is busy."""
    if _run(machine.argv(["umount", path])).returncode != 0:
        _run(machine.argv(["umount", "-l", path]))


# Takes a byte lock and says "held", or tries one and says "free" or "busy" (argv: fcntl|flock,
# the file, hold|try). A held lock stays until standard input ends.
_BYTE_LOCK_PROBE = r"""
import fcntl, os, struct, sys
kind, path, mode = sys.argv[1:4]
fd = os.open(path, os.O_RDWR)
try:
    if kind == "flock":
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    else:
        fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 1, 0))
except OSError:
    print("busy", flush=True)
    sys.exit(0)
print("held" if mode == "hold" else "free", flush=True)
if mode == "hold":
    sys.stdin.read()
"""


class Disk:
    def __init__(self, kind, machines):
        self.kind = kind
        self.machines = list(machines)
        harness.remove_left_over("disk")
        self.base = tempfile.mkdtemp(prefix=harness.temp_name_prefix("disk"))
        self.root = os.path.join(self.base, "board")
        os.mkdir(self.root)
        self.daemons = []
        self.mounted = []  # (machine, path) in the order made
        self.server = None
        self.stopped = False
        atexit.register(self.stop)

    def seen_from(self, machine, path):
        if self.kind == "shared":
            return path
        return "/proc/%d/root%s" % (machine.holder.pid, os.path.abspath(path))

    def byte_locks_cross(self, kind):
        """(reaches another machine, reaches another process of the same machine) for a byte
        lock of that kind (fcntl: an open file description's lock on byte 0; flock) taken
        through the first machine's view of a file of the disk."""
        probe_file = os.path.join(self.root, "BYTELOCK.%s" % kind)
        with open(probe_file, "w") as f:
            f.write("probe\n")
        first, second = self.machines[0], self.machines[1]
        holder = subprocess.Popen(first.argv([PYTHON, "-c", _BYTE_LOCK_PROBE, kind, probe_file, "hold"]),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            said = holder.stdout.readline().strip()
            if said != "held":
                raise AssertionError("the probe could not take a %s lock through %s: %r %s" %
                                     (kind, first.name, said, holder.stderr.read()))

            def tried(machine):
                out = _run(machine.argv([PYTHON, "-c", _BYTE_LOCK_PROBE, kind, probe_file, "try"]))
                if out.stdout.strip() not in ("free", "busy"):
                    raise AssertionError("the probe on %s said %r %r" % (machine.name, out.stdout, out.stderr))
                return out.stdout.strip() == "busy"

            return tried(second), tried(first)
        finally:
            holder.stdin.close()
            holder.wait(10)
            holder.stdout.close()
            holder.stderr.close()
            os.unlink(probe_file)

    def _start_daemon(self, argv, what):
        daemon = _Daemon(argv, what)
        self.daemons.append(daemon)
        return daemon

    def _mount_views(self):
        _need("bindfs", "umount")
        _need_fuse()
        for number, machine in enumerate(self.machines, 1):
            # bindfs reads the directory through a bind mount of it that only this machine has,
            # and covers the directory with its view.
            source = os.path.join(self.base, "source-%d" % number)
            os.mkdir(source)
            bound = _run(machine.argv(["mount", "--bind", self.root, source]))
            if bound.returncode != 0:
                raise machine_namespaces.Unavailable("no bind mount on %s: %s" % (machine.name, bound.stderr.strip()))
            self.mounted.append((machine, source))
            daemon = self._start_daemon(machine.argv(["bindfs", "-f", "--disable-lock-forwarding", "-o",
                                                      "fsname=drev-view-%d" % number, source, self.root]),
                                        "bindfs on " + machine.name)
            _wait_for(lambda: _mounted(machine, self.root, "fuse"), daemon, 20, "the view of " + machine.name)
            self.mounted.append((machine, self.root))

    def _mount_sshfs(self):
        _need("sshfs", "ssh", "ssh-keygen", SSHD, "umount")
        _need_fuse()
        self.server = Ssh_Server(os.path.join(self.base, "ssh"), self._start_daemon)
        for number, machine in enumerate(self.machines, 1):
            daemon = self._start_daemon(machine.argv(self.server.sshfs_argv(self.root, self.root, "drev-share-%d" % number)),
                                        "sshfs on " + machine.name)
            _wait_for(lambda: _mounted(machine, self.root, "fuse.sshfs"), daemon, 30, "sshfs on " + machine.name)
            self.mounted.append((machine, self.root))

    def stop(self):
        if self.stopped:
            return
        self.stopped = True
        for machine, path in reversed(self.mounted):
            _unmount(machine, path)
        self.mounted = []
        for daemon in reversed(self.daemons):
            if daemon is not (self.server and self.server.daemon):
                daemon.stop()
        if self.server:
            self.server.stop()
        self.daemons = []
        shutil.rmtree(self.base, ignore_errors=True)


class Ssh_Server:
    """sshd on a free port of 127.0.0.1, for root by key only, with its own configuration, host
    key and client key in directory; it runs in a mount namespace of its own, where /run is a
    private tmpfs holding the privilege-separation directory, so that nothing of it stays on
    the machine."""

    def __init__(self, directory, start_daemon):
        os.mkdir(directory, 0o700)
        self.directory = directory
        self.host_key = os.path.join(directory, "host_key")
        self.client_key = os.path.join(directory, "client_key")
        for key in (self.host_key, self.client_key):
            made = _run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "drev-test", "-f", key])
            if made.returncode != 0:
                raise machine_namespaces.Unavailable("ssh-keygen: " + made.stderr.strip())
        with open(self.client_key + ".pub") as f:
            client_public = f.read()
        with open(self.host_key + ".pub") as f:
            host_public = f.read().split()
        self.authorized = os.path.join(directory, "authorized_keys")
        with open(self.authorized, "w") as f:
            f.write(client_public)
        self.port = _free_port()
        self.known_hosts = os.path.join(directory, "known_hosts")
        with open(self.known_hosts, "w") as f:
            f.write("[127.0.0.1]:%d %s %s\n" % (self.port, host_public[0], host_public[1]))
        self.config = os.path.join(directory, "sshd_config")
        with open(self.config, "w") as f:
            f.write("\n".join([
                "Port %d" % self.port, "ListenAddress 127.0.0.1", "HostKey " + self.host_key, "PidFile none",
                "AuthorizedKeysFile " + self.authorized, "PermitRootLogin prohibit-password", "AllowUsers root",
                "PubkeyAuthentication yes", "PasswordAuthentication no", "KbdInteractiveAuthentication no",
                "UsePAM no", "StrictModes no", "X11Forwarding no", "AllowTcpForwarding no",
                "Subsystem sftp internal-sftp", "LogLevel ERROR", ""]))
        checked = _run([SSHD, "-t", "-f", self.config])
        if checked.returncode != 0 and "privilege separation" not in checked.stderr:
            raise machine_namespaces.Unavailable("sshd refuses its configuration: " + checked.stderr.strip())
        script = ('mount -t tmpfs -o size=1m,mode=0755 drev-sshd /run && mkdir -m 0755 /run/sshd && '
                  'exec %s -D -e -f "$1"' % SSHD)
        self.daemon = start_daemon(["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", script,
                                    "sh", self.config], "sshd")
        _wait_for(self._listening, self.daemon, 20, "sshd on 127.0.0.1:%d" % self.port)

    def _listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False

    def sshfs_argv(self, remote, mount_point, name):
        return ["sshfs", "-f", "-F", "/dev/null", "-p", str(self.port),
                "-o", "IdentityFile=" + self.client_key, "-o", "IdentitiesOnly=yes",
                "-o", "UserKnownHostsFile=" + self.known_hosts, "-o", "GlobalKnownHostsFile=/dev/null",
                "-o", "StrictHostKeyChecking=yes", "-o", "BatchMode=yes", "-o", "fsname=" + name,
                "root@127.0.0.1:" + remote, mount_point]

    def stop(self):
        if self.daemon.process.poll() is None:
            self.daemon.process.terminate()
        self.daemon.stop()


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(kind, machines):
    if kind not in KINDS:
        raise ValueError("no disk kind %r (%s)" % (kind, ", ".join(KINDS)))
    if len(machines) < 2:
        raise ValueError("a disk is shared by two machines at least")
    disk = Disk(kind, machines)
    try:
        if kind == "views":
            disk._mount_views()
        elif kind == "sshfs":
            disk._mount_sshfs()
    except BaseException:
        disk.stop()
        raise
    return disk
