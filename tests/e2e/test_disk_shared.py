"""Nodes on two machines over today's shared namespaces (disks.py "shared"): one kernel's byte
locks reach both machines, as a network disk's working lock manager does. The cases are
disk_cases.py's."""

import disk_cases
import harness

Shared_Disk = disk_cases.Shared_Disk  # the class whose cases this file runs

if __name__ == "__main__":
    harness.main()
