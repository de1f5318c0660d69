"""Kill at every write of a later visit of the day: see kill_sweep.py for what is checked after
each."""

import harness
import kill_sweep


class Later_Visit_Of_The_Day(kill_sweep.Sweep):
    STAGE = "later"
    later_visit = True


if __name__ == "__main__":
    harness.main()
