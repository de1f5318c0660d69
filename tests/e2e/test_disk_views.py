"""Nodes on two machines that each see the board through a FUSE view of their own (disks.py
"views": bindfs with lock forwarding off in each machine's mount namespace), so that neither
machine's byte locks reach the other, as on SMB/CIFS or NFS mounted nolock. The cases, and the
marks of those today's locks fail, are disk_cases.py's."""

import disk_cases
import harness

Per_Machine_Views = disk_cases.Per_Machine_Views  # the class whose cases this file runs

if __name__ == "__main__":
    harness.main()
