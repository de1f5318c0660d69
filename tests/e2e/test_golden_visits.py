"""Recorded whole visits compared byte for byte: every byte the program writes to the
caller and every file it leaves after each visit of the scenarios in golden_visits.py
(credits, every wish, both fights, the grounds and both paths, the stats pages, the
reports, deaths with and without rescue, the reaper, the fast exit and REPORT) must be
what tests/e2e/golden/ holds. After a change meant to alter them: tools/record-visits."""

import os
import unittest

import harness  # puts tools/ on the path first
import golden_visits

GOLDEN = os.path.join(harness.SOURCE, "tests", "e2e", "golden")


class Recorded_Visits(unittest.TestCase):
    def test_every_byte_and_file_is_as_recorded(self):
        if not os.access("/proc/self/syscall", os.R_OK):
            raise unittest.SkipTest("/proc/<pid>/syscall cannot be read here")
        recorded = os.path.join(harness.temp_dir(), "recorded")
        golden_visits.record_all(harness.DREVMOOR, recorded)
        differences = golden_visits.compare(recorded, GOLDEN)
        self.assertEqual(differences, [], "\n".join(differences))


if __name__ == "__main__":
    harness.main()
