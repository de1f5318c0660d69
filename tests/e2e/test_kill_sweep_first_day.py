"""Kill at every write of the first visit of a new day (the day's rebuild among them): see
kill_sweep.py for what is checked after each."""

import harness
import kill_sweep


class First_Visit_Of_The_Day(kill_sweep.Sweep):
    STAGE = "first-of-day"


if __name__ == "__main__":
    harness.main()
