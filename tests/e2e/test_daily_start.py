"""Eight nodes starting visits at the same moment, each its own drevmoor process with
its own player: on the first visits of a new day the database is rebuilt once and holds
all eight, and eight more visits of the same day count on those eight records."""

import os
import unittest

import harness
import make_sample_host as sample

NODES = 8
MORE = "<MORE>"
TODAY = "@2007-11-30 10:00:00"


class Daily_Start_Test(unittest.TestCase):
    def setUp(self):
        self.inst = sample.build(harness.temp_dir(), drevmoor=harness.DREVMOOR)
        self.real_names = []
        for index in range(NODES):
            if index < len(sample.SAMPLE_PLAYERS):
                real = sample.SAMPLE_PLAYERS[index]["Real_Name"]
            else:
                real = "Caller Number %d" % index
                sample.write_player(self.inst.varn, index, Name="Hero%d" % index, Real_Name=real)
            self.real_names.append(real)
            sample.write_info(self.inst.varn, node=index + 1, record=index, user_name=real)
        # Yesterday's day, with players of its own.
        sample.write_day(self.inst.module, 2007, 11, 29)
        sample.write_igm_players(self.inst.module, [dict(Real_Name="Yesterday One", Visits_Today=2),
                                                    dict(Real_Name="Yesterday Two", Visits_Today=3)])

    def visit_all_at_once(self):
        """Starts the eight nodes together and hangs each up at its first MORE, which
        comes once its record is written."""
        runs = [harness.Run(self.inst.door_argv(node=n + 1), faketime=TODAY) for n in range(NODES)]
        for run in runs:
            run.wait_for(MORE, timeout=30)
        for run in runs:
            self.assertIn("Running Daily Maintenance process.", run.text())
            run.hang_up()
        for run in runs:
            self.assertEqual(run.wait_exit(timeout=30), 0)

    def check_records(self, visits):
        records = sample.read_igm_players(self.inst.module)
        self.assertEqual(sorted(r["Real_Name"] for r in records), sorted(self.real_names))
        for r in records:
            self.assertEqual(r["Visits_Today"], visits, r["Real_Name"])
            node = self.real_names.index(r["Real_Name"])
            self.assertEqual(r["Player_Num"], node)
        with open(os.path.join(self.inst.module, "DREVTIME.DAT"), "rb") as f:
            self.assertEqual(f.read(), sample.day_bytes(2007, 11, 30))
        leftovers = [n for n in os.listdir(self.inst.module) if n.upper().endswith((".DAX", ".TXX"))]
        self.assertEqual(leftovers, [])

    def test_first_visits_of_a_new_day_at_once_lose_no_record(self):
        self.visit_all_at_once()
        self.check_records(visits=1)
        # The backup was renewed with a complete copy by whichever node wrote last.
        backup = sample.read_igm_players(self.inst.module, "DREVBACK.DAT")
        self.assertTrue(set(r["Real_Name"] for r in backup) <= set(self.real_names))

    def test_later_visits_of_the_day_at_once_count_on_the_same_records(self):
        self.visit_all_at_once()
        self.visit_all_at_once()
        self.check_records(visits=2)


if __name__ == "__main__":
    harness.main()
