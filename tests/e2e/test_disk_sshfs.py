"""Nodes on two machines that each mount the board with sshfs from an OpenSSH server on
127.0.0.1 (disks.py "sshfs"): a real network file system, without unnamed files, whose byte
locks stay on each mount. The cases are disk_cases.py's."""

import disk_cases
import harness


class Sshfs_Disk(disk_cases.Disk_Cases):
    DISK = "sshfs"
    # fails until the lock files exclude by name alone: sshfs answers an exclusive create of a
    # name that exists with EPERM, which ends the taker ("error 5 (access denied) create lock"), and
    # holds overlap as over the views; visits end with that error 5
    FAILING = (disk_cases.SLOW_WAITER_CASE,)
    FAILING_NOW_AND_THEN = disk_cases.COUNTING_CASES + (disk_cases.TORTURE_CASE,)


if __name__ == "__main__":
    harness.main()
