"""libfaketime's files of the programs the tests start (harness.py): a program killed outright,
and one that another program execs into, leave none in /dev/shm once the harness has seen them
end, and what an earlier run left there for the process id a new program gets does not stop
that program (libfaketime ends a program that finds its shared memory taken: "shm_open failed:
File exists"). The cases run in a process-id namespace of their own with a /dev/shm of their
own, where the next process id can be chosen (ns_last_pid), so that a left-over file can be
laid for the very id the program will get. As root; skipped with the reason elsewhere."""

import json
import os
import shutil
import subprocess
import sys
import unittest

import pexpect

import harness

TODAY = "@2007-11-30 10:00:00"
NEXT_PID = 300


def _pair(pid):
    return ["/dev/shm/faketime_shm_%d" % pid, "/dev/shm/sem.faketime_sem_%d" % pid]


def _next_pid_is(pid):
    with open("/proc/sys/kernel/ns_last_pid", "w") as f:
        f.write(str(pid - 1))


def _lay_left_over_shared_memory(pid):
    with open(_pair(pid)[0], "wb") as f:
        f.write(b"left by a killed run")


def _inside():
    """The cases, in the namespaces; their findings as JSON on standard output."""
    subprocess.run(["mount", "-t", "tmpfs", "drev-shm", "/dev/shm"], check=True)
    found = {}
    sleeper = ["/bin/sh", "-c", "echo started; exec sleep 60"]

    # Without the harness, the left-over stops the program: what the case below guards against.
    _next_pid_is(NEXT_PID)
    _lay_left_over_shared_memory(NEXT_PID)
    child = pexpect.spawn("/bin/true", [], env=harness.program_env(faketime=TODAY), timeout=20)
    child.expect(pexpect.EOF)
    child.close()
    found["without the harness"] = [child.pid, child.exitstatus, child.before.decode(errors="replace").strip()]
    for name in os.listdir("/dev/shm"):
        os.unlink(os.path.join("/dev/shm", name))

    _next_pid_is(NEXT_PID)
    _lay_left_over_shared_memory(NEXT_PID)
    run = harness.Run(sleeper, faketime=TODAY)
    run.wait_sent("started")
    found["left-over, while it runs"] = [run.child.pid, sorted(os.listdir("/dev/shm"))]
    os.kill(run.child.pid, 9)
    found["left-over, killed"] = [run.wait_exit(), sorted(os.listdir("/dev/shm"))]

    run = harness.Run(["/bin/sh", "-c", "exec /bin/true"], faketime=TODAY)
    found["execs into another program"] = [run.wait_exit(), sorted(os.listdir("/dev/shm"))]

    run = harness.Run(sleeper, faketime=TODAY)
    run.wait_sent("started")
    found["left running"] = [sorted(os.listdir("/dev/shm")) == sorted(os.path.basename(p) for p in
                                                                     _pair(run.child.pid))]
    harness.end_started_programs()
    found["left running, at the end"] = sorted(os.listdir("/dev/shm"))
    print(json.dumps(found))


class Faketime_Files(unittest.TestCase):
    def test_no_file_stays_and_a_left_over_one_stops_no_program(self):
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("namespaces of their own need root and unshare")
        namespaces = ["unshare", "--pid", "--fork", "--mount-proc", "--propagation", "private"]
        probe = subprocess.run(namespaces + ["/bin/true"], capture_output=True, text=True, timeout=60)
        if probe.returncode != 0:
            self.skipTest("no namespaces of their own here: " + probe.stderr.strip())
        done = subprocess.run(namespaces + [sys.executable, os.path.abspath(__file__), "--inside"],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        found = json.loads(done.stdout.strip().splitlines()[-1])
        pid, code, said = found["without the harness"]
        self.assertEqual((pid, code), (NEXT_PID, 1), said)
        self.assertIn("shm_open failed: File exists", said)
        self.assertEqual(found["left-over, while it runs"],
                         [NEXT_PID, sorted(os.path.basename(p) for p in _pair(NEXT_PID))])
        self.assertEqual(found["left-over, killed"], [-9, []])
        self.assertEqual(found["execs into another program"], [0, []])
        self.assertEqual(found["left running"], [True])
        self.assertEqual(found["left running, at the end"], [])


if __name__ == "__main__":
    if sys.argv[1:] == ["--inside"]:
        _inside()
    else:
        harness.main()
