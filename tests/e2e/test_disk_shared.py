"""Nodes on two machines over today's shared namespaces (disks.py "shared"): one kernel's byte
locks reach both machines, as a network disk's working lock manager does. The cases are
disk_cases.py's."""

import disk_cases
import harness


class Shared_Disk(disk_cases.Disk_Cases):
    DISK = "shared"
    CROSSES = True
    TAKES = 1000  # the full count: half a minute here
    TORTURE = False


if __name__ == "__main__":
    harness.main()
