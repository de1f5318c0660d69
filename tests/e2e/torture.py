"""Node torture: N real drevmoor processes on pseudo-terminals at once, local visits on a shared
board, each caller pressing random keys; players move from node to node between visits (never
on two nodes at once, as VARN sees to), REPORT runs meanwhile, and callers are killed (SIGKILL)
or hang up at random moments, or are killed by the file layer's switch at a random write. The first visits start a new day. Afterwards one more visit, and
then the files must be whole (see integrity.py): records whole, one a player, none for nobody,
each player's visits counted between those that surely counted and those that began, the bytes
of PLAYER.DAT the module does not own unchanged, the news made of whole entries, every node file
whole, no lock or temporary file left, and no lock of the last visit kept waiting.
With --machines M the nodes are spread over M machines (machines.py: namespaces with a host
name and a boot id of their own, as root), node n on machine (n - 1) mod M, REPORT going round
them; the last visit runs on the first. --disk picks what the machines share the board over
(disks.py): the directory itself (shared, the default), a FUSE view of it for each machine
(views) or sshfs from an OpenSSH server on 127.0.0.1 (sshfs); VARN's node files are then written
through the node's machine, as its VARN would.

    python3 tests/e2e/torture.py --nodes 32 --minutes 10 [--machines 2 [--disk views]]   (or tools/torture)
    run(drevmoor, nodes, seconds, seed, machines=[...], disk=None) -> (problems, figures)
    run_in_test(test, nodes, seconds, seed, machines=[...], disk=None)  the same as a case of a test
"""

import argparse
import os
import random
import re
import signal
import sys
import tempfile
import threading
import time

import pexpect

import disks as shared_disks
import golden_visits
import harness
import integrity
import machines as machine_namespaces
import make_sample_host as sample

TODAY = "@2007-11-30 10:00:00"
MAX_VISITS = 10
KEYS = "EEEE111111GGWWFACDSK2233445566QXLWVyynn  \r"
LAST_KEYS = "VE1K6"  # the status screen (MARRAGE.DAT), a children wish (the news), home
LONGEST_VISIT_S = 40
MOST_COUNTED = 255  # the day's visit count is one byte of the record: it stops there


def _environment(seed, extra=None):
    return harness.program_env(dict(extra or {}, DREV_SEED=str(seed), DREV_CHARSET="cp437"), faketime=TODAY)


def _file_error_in(raw):
    """The file error a run showed before it ended (": error 2 (file not found) write ..."), or
    nothing."""
    found = re.findall(rb"error \d+ \([^)\r\n]*\) [^\r\n\x1b]*", raw)
    return ": " + found[-1].decode("cp437").strip() if found else ""


class Node_Run:
    """One run of the program on its own pseudo-terminal; what it writes is kept raw."""

    def __init__(self, argv, env):
        self.child = harness.spawn(argv, env)
        self.raw = bytearray()
        self.closed = False
        self.code = None

    def pump(self, timeout=0.0):
        """Reads what is there; False once the program's side is gone."""
        if self.closed:
            return False
        try:
            while True:
                self.raw += self.child.read_nonblocking(65536, timeout=timeout)
                timeout = 0
        except pexpect.TIMEOUT:
            return True
        except (pexpect.EOF, OSError, ValueError):
            return False

    def send(self, key):
        try:
            self.child.send(key)
        except OSError:
            pass

    def hang_up(self):
        self.pump()
        self.child.ptyproc.fileobj.close()
        self.closed = True

    def kill(self):
        try:
            os.kill(self.child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def ended(self):
        if self.code is None:
            self.code = harness.exit_code_if_ended(self.child)
        return self.code is not None

    def wait(self, timeout=60):
        deadline = time.monotonic() + timeout
        while not self.ended():
            self.pump(0.05)
            if time.monotonic() > deadline:
                self.kill()
        self.pump()
        return self.code


class Board:
    def __init__(self, root, drevmoor, nodes, rng):
        self.inst = sample.build(root, drevmoor=drevmoor, max_visits=MAX_VISITS)
        self.players = nodes * 2 + 4  # the last of them is kept for the visit after the torture
        for index in range(self.players):
            base = dict(sample.SAMPLE_PLAYERS[index]) if index < len(sample.SAMPLE_PLAYERS) else dict(sample.BASE_PLAYER)
            base.update(Name="Hero%d" % index, Real_Name="Caller Number %d" % index,
                        Level=rng.randint(1, 12), Sex=rng.choice((0, 5)), Married_To=-1)
            if index == self.players - 1:
                base.update(Sex=0, Hit_Points=base["Hit_Max"], Dead=0)  # a man: MARRAGE.DAT is looked at
            sample.write_player(self.inst.varn, index, **base)
        sample.write_day(self.inst.module, 2007, 11, 29)
        sample.write_igm_players(self.inst.module, [dict(Real_Name="Yesterday %d" % i, Visits_Today=1)
                                                    for i in range(3)])
        self.player_dat = integrity.mark_unowned(self.inst.varn)

    def real_name(self, record):
        return "Caller Number %d" % record


class Torture:
    def __init__(self, drevmoor, nodes, seconds, seed, root, machines=None, disk=None):
        self.rng = random.Random(seed)
        self.board = Board(root, drevmoor, nodes, self.rng)
        self.nodes = nodes
        self.machines = machines or []
        self.disk = disk
        self.deadline = time.monotonic() + seconds
        self.lock = threading.Lock()
        self.free = list(range(self.board.players - 1))
        self.started = [0] * self.board.players   # visits begun
        self.counted = [0] * self.board.players   # visits that surely counted
        self.visited = set()
        self.figures = {"visits": 0, "killed": 0, "killed at a file call": 0, "hung up": 0, "ended": 0,
                        "reports": 0, "reports killed": 0}
        self.failures = []

    def _machine_of(self, number):
        """The machine of node number (REPORT: its run's number)."""
        return self.machines[(number - 1) % len(self.machines)]

    def _on_machine(self, number, argv):
        """argv run on the machine of node number (REPORT: its run's number); as it is without machines."""
        if not self.machines:
            return argv
        return self._machine_of(number).argv(argv)

    def _varn_of(self, number):
        """VARN's directory as the machine of node number sees it."""
        varn = self.board.inst.varn
        if not self.disk:
            return varn
        return self.disk.seen_from(self._machine_of(number), varn)

    def _count(self, name):
        with self.lock:
            self.figures[name] += 1

    def _take_player(self, rng):
        with self.lock:
            player = self.free.pop(rng.randrange(len(self.free)))
            self.started[player] += 1
            self.visited.add(player)
            return player

    def _give_back(self, player, counted):
        with self.lock:
            if counted:
                self.counted[player] += 1
            self.free.append(player)

    def node(self, number, seed):
        rng = random.Random(seed)
        varn = self._varn_of(number)
        while time.monotonic() < self.deadline:
            player = self._take_player(rng)
            sample.write_info(varn, node=number, record=player, fairy=rng.random() < 0.3,
                              user_name=self.board.real_name(player))
            # Killed at a random moment, hung up at one, killed by the file layer's switch at a random
            # file-changing call (the moments a random signal seldom meets), or left to go home.
            fate = rng.random()
            stop_at = time.monotonic() + (rng.uniform(0.05, 3.0) if fate < 0.35 else LONGEST_VISIT_S)
            stop_at = min(stop_at, self.deadline + 2)  # the callers still on go home soon after the end
            extra = {"DREV_FAULT": "kill@%d" % rng.randint(1, 80)} if 0.35 <= fate < 0.5 else {}
            run = Node_Run(self._on_machine(number, self.board.inst.door_argv(node=number)),
                           _environment(rng.randrange(1 << 30), extra))
            self._count("visits")
            while not run.ended():
                if time.monotonic() > stop_at:
                    if fate < 0.18:
                        run.kill()
                        self._count("killed")
                    else:
                        run.hang_up()
                        self._count("hung up")
                    break
                run.pump(rng.uniform(0.005, 0.04))
                run.send(rng.choice(KEYS))
            else:
                self._count("ended")
            code = run.wait()
            if code == -9 and extra:
                self._count("killed at a file call")
            raw = bytes(run.raw)
            at = raw.find(b"Running Daily Maintenance process.")
            counted = at >= 0 and raw.find(b"MORE", at) >= 0
            if code not in (0, -9):
                with self.lock:
                    self.failures.append("node %d: the visit of record %d ended with %s%s" %
                                         (number, player, code, _file_error_in(raw)))
            self._give_back(player, counted)

    def reports(self, seed):
        rng = random.Random(seed)
        exe = self.board.inst.drevmoor
        while time.monotonic() < self.deadline:
            time.sleep(rng.uniform(0.5, 2.0))
            self._count("reports")
            run = Node_Run(self._on_machine(self.figures["reports"], [exe, "REPORT"]), _environment(1))
            killed = rng.random() < 0.15
            stop_at = time.monotonic() + rng.uniform(0.02, 1.0)
            while not run.ended():
                if killed and time.monotonic() > stop_at:
                    run.kill()
                    self._count("reports killed")
                    break
                run.pump(0.05)
                run.send(" ")
            code = run.wait()
            if code not in (0, -9):
                with self.lock:
                    self.failures.append("REPORT ended with %s%s" % (code, _file_error_in(bytes(run.raw))))

    def run(self):
        threads = [threading.Thread(target=self.node, args=(n + 1, self.rng.randrange(1 << 30)))
                   for n in range(self.nodes)]
        threads.append(threading.Thread(target=self.reports, args=(self.rng.randrange(1 << 30),)))
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return self.check()

    def last_visit(self):
        """One more visit on node 1 by a player with a spouse look-up to make: every lock the
        others may have left is taken by it. Gives its problems and its call log."""
        inst = self.board.inst
        player = self.board.players - 1
        sample.write_info(self._varn_of(1), node=1, record=player, user_name=self.board.real_name(player))
        self.started[player] += 1
        self.visited.add(player)
        log = os.path.join(inst.root, "last-visit.log")
        run = harness.Run(self._on_machine(1, inst.door_argv(node=1)),
                          env=dict(golden_visits.environment(3), DREV_FAULT_LOG=log), faketime=TODAY)
        pending = golden_visits.drive(run, LAST_KEYS, timeout=120)
        code = run.wait_exit(timeout=60)
        found = []
        if code != 0 or pending:
            found.append("the last visit ended with %s, keys left %r:\n%s" % (code, pending, run.text()))
        else:
            self.counted[player] += 1
        return found, log

    def check(self):
        inst = self.board.inst
        problems = list(self.failures)
        more, log = self.last_visit()
        bounds = {self.board.real_name(p): (min(self.counted[p], MOST_COUNTED), min(self.started[p], MOST_COUNTED))
                  for p in range(self.board.players)}
        found, longest = integrity.board_problems(inst, self.board.player_dat, self.visited, bounds, log)
        problems += more + found
        self.figures["longest lock wait of the last visit"] = "%d ms (%s)" % longest
        # From the run log, which past 1 MiB keeps only its newer half.
        broken = [line for line in harness.run_log_lines(inst) if " lock broken: " in line]
        self.figures["run log: locks broken, holder ended"] = sum(line.endswith(" had ended") for line in broken)
        self.figures["run log: locks broken after the stale time"] = sum("for the stale time" in line
                                                                        for line in broken)
        for number in range(1, self.nodes + 1):
            lines = sample.read_info(inst.varn, node=number)
            if len(lines) != 14:
                problems.append("INFO.%d holds %d lines" % (number, len(lines)))
        return problems, self.figures


def run(drevmoor, nodes=16, seconds=20, seed=1, root=None, machines=None, disk=None):
    """machines: the machines.Machine objects to spread the nodes over; none: this machine.
    disk: the disks.Disk they share the board over (root is then made under its root); none: the
    directory itself."""
    if disk:
        root = tempfile.mkdtemp(prefix="torture-", dir=disk.root)
    root = root or harness.temp_dir()
    return Torture(drevmoor, nodes, seconds, seed, root, machines, disk).run()


def run_in_test(test, nodes, seconds, seed, machines=None, disk=None):
    """run() as a case of a unittest test: prints the figures in one line and the problems, which
    fail the case, as do no more visits than nodes."""
    problems, figures = run(harness.DREVMOOR, nodes, seconds, seed, machines=machines, disk=disk)
    print(", ".join("%s %s" % item for item in figures.items()))
    for problem in problems:
        print(problem)
    test.assertEqual(problems, [])
    test.assertGreater(figures["visits"], nodes)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Many drevmoor nodes at once, killed and hung up at random.")
    parser.add_argument("--nodes", type=int, default=32)
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--dir", help="lay the board out here and keep it (default: a temporary directory)")
    parser.add_argument("--drevmoor", default=harness.DREVMOOR)
    parser.add_argument("--machines", type=int, default=1,
                        help="spread the nodes over this many machines (namespaces; more than 1 needs root)")
    parser.add_argument("--disk", choices=shared_disks.KINDS, default="shared",
                        help="what the machines share the board over: the directory itself (shared), a FUSE "
                             "view for each machine (views), sshfs from an OpenSSH server on 127.0.0.1 (sshfs)")
    args = parser.parse_args(argv)
    if not 1 <= args.nodes <= 120:
        parser.error("--nodes must be 1 to 120")
    if not 1 <= args.machines <= args.nodes:
        parser.error("--machines must be 1 to the number of nodes")
    if args.disk != "shared" and args.machines < 2:
        parser.error("--disk %s is a disk of several machines: give --machines 2 or more" % args.disk)
    if args.disk != "shared" and args.dir:
        parser.error("--dir lays the board out on this machine's disk: not with --disk %s" % args.disk)
    machines, disk = [], None
    try:
        if args.machines > 1:
            machines = machine_namespaces.start(args.machines)
        if args.disk != "shared":
            disk = shared_disks.start(args.disk, machines)
    except machine_namespaces.Unavailable as reason:
        for machine in machines:
            machine.stop()
        parser.error("no machines: %s" % reason)
    print("torture: %d nodes on %d machine%s%s for %g minutes, seed %d" %
          (args.nodes, args.machines, "s" if args.machines > 1 else "",
           " over %s" % args.disk if disk else "", args.minutes, args.seed), flush=True)
    try:
        problems, figures = run(args.drevmoor, args.nodes, args.minutes * 60, args.seed,
                                os.path.realpath(args.dir) if args.dir else None, machines, disk)
    finally:
        harness.end_started_programs()
        if disk:
            disk.stop()
        for machine in machines:
            machine.stop()
        if not args.dir:
            harness.remove_temp_dirs()
    for name, value in figures.items():
        print("  %s: %s" % (name, value))
    for problem in problems:
        print("PROBLEM: " + problem)
    print("damage found: %d" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
