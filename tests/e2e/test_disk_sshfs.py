"""Nodes on two machines that each mount the board with sshfs from an OpenSSH server on
127.0.0.1 (disks.py "sshfs"): a real network file system, without unnamed files, whose byte
locks stay on each mount. The cases, and the marks of those today's locks fail, are
disk_cases.py's."""

import disk_cases
import harness

Sshfs_Disk = disk_cases.Sshfs_Disk  # the class whose cases this file runs

if __name__ == "__main__":
    harness.main()
