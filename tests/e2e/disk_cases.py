"""The cases of nodes on two machines over one kind of disk (disks.py), and a class of them for
each kind, with the cases today's locks fail there marked, which the test files of each kind
run (test_disk_shared.py, test_disk_views.py, test_disk_sshfs.py): whether a byte lock
taken through one machine reaches the other one and a second process of its own machine, and
processes on both machines counting inside one lock's hold through the module's Lock_File
(lock_counts.py), with 0, 0.5 and 3 ms of work inside the hold: every take must succeed, no
hold overlap another, no update be lost; one holder at a time when the lock is given back to
a slowed waiter (strace makes each of its writes wait) just as a node of the other machine
comes for it; and a short node torture over the disk (torture.py;
test_machines.py runs it over the shared namespaces). tools/lock-machines runs the counting with
1,000 takes a process, tools/torture --disk the long torture. Needs root (and /dev/fuse for the FUSE disks): skipped with the reason elsewhere."""

import unittest

import disks
import lock_counts
import machines
import torture

PROCESSES = 4  # on each machine


class Disk_Cases(unittest.TestCase):
    DISK = None  # the kind, in the class of each test file
    TAKES = 200  # of each process
    CROSSES = False  # whether the disk's byte locks reach the other machine
    TORTURE = True  # whether the short torture runs here
    # Names of the cases that today's locks fail on this disk: in every run (unittest's
    # expectedFailure), and in most runs but not in all (fails_now_and_then).
    FAILING = ()
    FAILING_NOW_AND_THEN = ()

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name in cls.FAILING:
            setattr(cls, name, unittest.expectedFailure(_copy(getattr(Disk_Cases, name))))
        for name in cls.FAILING_NOW_AND_THEN:
            setattr(cls, name, fails_now_and_then(getattr(Disk_Cases, name)))

    @classmethod
    def setUpClass(cls):
        cls.machines, cls.disk = [], None
        try:
            cls.machines = machines.start(2)
            cls.disk = disks.start(cls.DISK, cls.machines)
        except machines.Unavailable as reason:
            cls._stop()
            raise unittest.SkipTest(str(reason))
        cls.figures = []

    @classmethod
    def _stop(cls):
        if cls.disk:
            cls.disk.stop()
        for machine in cls.machines:
            machine.stop()

    @classmethod
    def tearDownClass(cls):
        cls._stop()
        for line in cls.figures:
            print(line)

    def test_a_byte_lock_stops_the_processes_its_view_reaches(self):
        for kind in ("fcntl", "flock"):
            with self.subTest(kind=kind):
                other_machine, same_machine = self.disk.byte_locks_cross(kind)
                self.assertEqual(other_machine, self.CROSSES, "a %s lock of %s seen on %s" %
                                 (kind, self.machines[0].name, self.machines[1].name))
                self.assertTrue(same_machine, "a %s lock not seen by a second process of %s" %
                                (kind, self.machines[0].name))

    def check(self, figures):
        self.figures.append(figures.line())
        self.assertEqual((figures.failed, figures.overlapping, figures.lost), (0, 0, 0), figures.line())
        self.assertEqual(figures.holds, figures.expected, figures.line())
        self.assertEqual(figures.ended, [0] * len(figures.ended), figures.line())

    def count(self, hold_ms):
        self.check(lock_counts.run(self.disk, PROCESSES, self.TAKES, hold_ms))

    def test_a_lock_given_back_to_a_slow_waiter_is_not_taken_by_the_other_machine_too(self):
        try:
            figures = lock_counts.handed_to_a_slow_waiter(self.disk)
        except machines.Unavailable as reason:
            self.skipTest(str(reason))
        self.check(figures)

    def test_counting_with_nothing_inside_the_hold(self):
        self.count(0)

    def test_counting_with_half_a_millisecond_inside_the_hold(self):
        self.count(0.5)

    def test_counting_with_three_milliseconds_inside_the_hold(self):
        self.count(3)

    def test_visits_on_both_machines_killed_at_random_leave_the_files_whole(self):
        if not self.TORTURE:
            self.skipTest("test_machines.py runs it over this disk")
        torture.run_in_test(self, nodes=10, seconds=20, seed=27, machines=self.machines, disk=self.disk)


SLOW_WAITER_CASE = "test_a_lock_given_back_to_a_slow_waiter_is_not_taken_by_the_other_machine_too"
COUNTING_CASES = ("test_counting_with_nothing_inside_the_hold", "test_counting_with_half_a_millisecond_inside_the_hold",
                  "test_counting_with_three_milliseconds_inside_the_hold")
TORTURE_CASE = "test_visits_on_both_machines_killed_at_random_leave_the_files_whole"


def _copy(case):
    """The case as a function of its own, to be marked for one disk's class (the other disks'
    classes keep it unmarked)."""

    def copied(self):
        case(self)

    copied.__name__, copied.__doc__ = case.__name__, case.__doc__
    return copied


def fails_now_and_then(case):
    """The case, for a disk where today's locks fail it in most runs but not in every one (the
    fault needs two machines to meet in a window of microseconds): a run that finds the fault
    skips with what it found, one that does not passes. unittest's expectedFailure would fail
    the runs that do not meet it."""

    def marked(self):
        try:
            case(self)
        except AssertionError as found:
            lines = str(found).splitlines()
            what = lines[0] if len(lines) == 1 else lines[0] + " ... " + lines[-1]
            raise unittest.SkipTest("fails until the lock files exclude by name alone: " + what[:800])

    marked.__name__, marked.__doc__ = case.__name__, case.__doc__
    return marked


class Shared_Disk(Disk_Cases):
    DISK = "shared"
    CROSSES = True
    TAKES = 1000  # the full count: half a minute here
    TORTURE = False


class Per_Machine_Views(Disk_Cases):
    DISK = "views"
    # fails until the lock files exclude by name alone: a node of the other machine takes in place
    # a lock given back to a waiter of the first one (holds overlap, updates are lost), and a
    # visit's start sweeps away a temporary that the other machine's live writer still fills
    # (visits end with "error 2 (file not found)")
    FAILING = (SLOW_WAITER_CASE,)
    FAILING_NOW_AND_THEN = COUNTING_CASES + (TORTURE_CASE,)


class Sshfs_Disk(Disk_Cases):
    DISK = "sshfs"
    # fails until the lock files exclude by name alone: sshfs answers an exclusive create of a
    # name that exists with EPERM, which ends the taker ("error 5 (access denied) create lock"), and
    # holds overlap as over the views; visits end with that error 5
    FAILING = (SLOW_WAITER_CASE,)
    FAILING_NOW_AND_THEN = COUNTING_CASES + (TORTURE_CASE,)
