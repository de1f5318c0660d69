"""Nodes on two machines that each see the board through a FUSE view of their own (disks.py
"views": bindfs with lock forwarding off in each machine's mount namespace), so that neither
machine's byte locks reach the other, as on SMB/CIFS or NFS mounted nolock. The cases are
disk_cases.py's."""

import disk_cases
import harness


class Per_Machine_Views(disk_cases.Disk_Cases):
    DISK = "views"
    # fails until the lock files exclude by name alone: a node of the other machine takes in place
    # a lock given back to a waiter of the first one (holds overlap, updates are lost), and a
    # visit's start sweeps away a temporary that the other machine's live writer still fills
    # (visits end with "error 2 (file not found)")
    FAILING = (disk_cases.SLOW_WAITER_CASE,)
    FAILING_NOW_AND_THEN = disk_cases.COUNTING_CASES + (disk_cases.TORTURE_CASE,)


if __name__ == "__main__":
    harness.main()
