"""The short node torture of CI: 16 nodes for 20 seconds (see torture.py; tools/torture runs the
long form)."""

import unittest

import harness
import torture


class Node_Torture(unittest.TestCase):
    def test_sixteen_nodes_killed_and_hung_up_at_random_leave_the_files_whole(self):
        torture.run_in_test(self, nodes=16, seconds=20, seed=16)


if __name__ == "__main__":
    harness.main()
