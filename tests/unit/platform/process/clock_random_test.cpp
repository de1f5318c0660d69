// Plain waits and their scale, the random generator's bounds and forced draws, and the
// settings read from the environment.
#include <cstdlib>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/clock.h"
#include "platform/process/hooks.h"
#include "platform/process/random.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/terminal.h"

namespace {

// Swaps the clock's sleep for a recorder to pin down when waits happen, how long they last and
// which hooks run around them, then checks the random generator's range, repeatability and forced
// draws, and reloads the settings after changing environment variables. All of this works on
// process-wide state, so the two fixtures save it before each test and put it back after, and the
// random tests clear or use up the forced draws. The recorders below sit at namespace scope
// because the sleep and hook lambdas capture nothing.
std::vector<int> slept;
std::string hooks;

class Clock_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_clock = platform::Clock;
    saved_scale = platform::Settings.Delay_Scale;
    saved_hooks = platform::Hooks_Registry;
    // Starts from an empty registry, so a trace holds only the hooks a test pushes itself.
    platform::Hooks_Registry = {};
    slept.clear();
    hooks.clear();
    platform::Clock.sleep_ms = [](int ms) {
      slept.push_back(ms);
      // Writes into the same string as the hooks, so one comparison shows the sleep's place among
      // them: "bsa" is before, sleep, after.
      hooks += "s";
    };
  }
  void TearDown() override {
    platform::Clock = saved_clock;
    platform::Settings.Delay_Scale = saved_scale;
    platform::Hooks_Registry = saved_hooks;
  }
  platform::Clock_Sources saved_clock;
  double saved_scale = 1;
  platform::Hooks_Registry_State saved_hooks;
};

// The hooks of a wait, as the local screen and the door kit set theirs.
constexpr platform::Hooks Tracing_Wait{.before_wait = [] { hooks += "b"; }, .after_wait = [] { hooks += "a"; }};

TEST_F(Clock_Test, DelayIsScaledAndRunsTheHooksAroundIt) {
  platform::Push_Hooks(Tracing_Wait);
  struct Case {
    double scale;
    int ms;
    // Hides the namespace's slept inside Case: c.slept is what is expected, plain slept what was
    // recorded. Half of 300 must give one sleep of 150, while a zero scale or a zero or negative
    // time must give no sleep call at all, not a sleep of 0.
    std::vector<int> slept;
  } cases[] = {
      {1, 500, {500}}, {0, 500, {}}, {0.5, 300, {150}}, {2, 1000, {2000}}, {1, 0, {}}, {1, -5, {}},
  };
  for (const Case& c : cases) {
    slept.clear();
    hooks.clear();
    platform::Settings.Delay_Scale = c.scale;
    platform::Delay_Ms(c.ms);
    EXPECT_EQ(slept, c.slept) << c.scale << " x " << c.ms;
    // Only a wait that really waits flushes first; every one looks for a hang-up after.
    EXPECT_EQ(hooks, c.slept.empty() ? "a" : "bsa");
  }
}

TEST_F(Clock_Test, NoPlainWaitAfterTheCallerHungUp) {
  platform::Settings.Delay_Scale = 1;
  platform::Note_Hang_Up();
  platform::Delay_Ms(1500);
  // Ends the hang-up, so the 10 ms wait below sleeps again. The 1500 ms wait was dropped, not put
  // off: nothing of it turns up after the reset.
  platform::Reset_Terminal_For_Test();
  EXPECT_TRUE(slept.empty());
  platform::Delay_Ms(10);
  EXPECT_EQ(slept, std::vector<int>{10});
}

TEST_F(Clock_Test, UnscaledSleepIgnoresTheScaleAndTheHooks) {
  platform::Push_Hooks(Tracing_Wait);
  // A scale of 0 would drop a Delay_Ms altogether, so the recorded 20 shows that the scale is not
  // consulted.
  platform::Settings.Delay_Scale = 0;
  platform::Sleep_Unscaled_Ms(20);
  EXPECT_EQ(slept, std::vector<int>{20});
  EXPECT_EQ(hooks, "s");
}

TEST_F(Clock_Test, SystemSourcesGiveAPlausibleDateAndARisingTick) {
  platform::Clock = {};  // no sources: the system's are used
  platform::Date_Time now = platform::Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.day_of_week >= 0 && now.day_of_week <= 6);
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute <= 59 && now.second <= 59);
  uint64_t first = platform::Monotonic_Ms();
  platform::Sleep_Unscaled_Ms(2);
  // Holds wherever in a millisecond the first reading fell: 10.9 and 12.9 cut to whole
  // milliseconds are 10 and 12, still 2 apart.
  EXPECT_GE(platform::Monotonic_Ms(), first + 2);
}

TEST(Random_Test, DrawsStayInRangeAndCoverIt) {
  // Forced draws are taken ahead of the generator, so any left over would stand in for the seeded
  // ones.
  platform::Forced_Draws.clear();
  platform::Seed_Random_With(12345);
  EXPECT_EQ(platform::Random(0), 0u);
  EXPECT_EQ(platform::Random(1), 0u);
  std::map<uint32_t, int> seen;
  for (int i = 0; i < 6000; ++i) {
    uint32_t r = platform::Random(6);
    ASSERT_LT(r, 6u);
    ++seen[r];
  }
  EXPECT_EQ(seen.size(), 6u);
  // An even spread gives 6000 / 6 = 1000 for each value, and the fixed seed makes the counts the
  // same on every run.
  for (auto [value, count] : seen) EXPECT_GT(count, 800) << value;  // far from any bias
  // Just over half of the 32-bit range: only one whole multiple of this bound fits, so nearly half
  // of all raw 32-bit values lie beyond it.
  for (int i = 0; i < 1000; ++i) ASSERT_LT(platform::Random(0x80000001u), 0x80000001u);
}

TEST(Random_Test, TheSameSeedGivesTheSameDraws) {
  platform::Forced_Draws.clear();
  platform::Seed_Random_With(7);
  std::vector<uint32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(platform::Random(1000));
  // Seeding again restarts the sequence; without it the loop below would compare draws 21 to 40
  // with the first 20.
  platform::Seed_Random_With(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(platform::Random(1000), first[i]);
  platform::Seed_Random_With(8);
  std::vector<uint32_t> other;
  for (int i = 0; i < 20; ++i) other.push_back(platform::Random(1000));
  EXPECT_NE(first, other);
}

TEST(Random_Test, ForcedDrawsComeFirstReducedModuloN) {
  // Used in order: 2 % 3 = 2, 7 % 3 = 1, the 5 goes to Random(0), which gives 0, and 9 % 100 = 9.
  // The last call finds the list empty and falls back to the generator, so only its range can be
  // checked.
  platform::Forced_Draws = {2, 7, 5, 9};
  EXPECT_EQ(platform::Random(3), 2u);
  EXPECT_EQ(platform::Random(3), 1u);
  EXPECT_EQ(platform::Random(0), 0u);  // takes its draw like any other call
  EXPECT_EQ(platform::Random(100), 9u);
  EXPECT_TRUE(platform::Forced_Draws.empty());
  EXPECT_LT(platform::Random(3), 3u);
}

class Settings_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      // Copied before unsetenv, which may invalidate getenv's pointer. An unset variable is kept
      // as nullopt, apart from one set to an empty text, so TearDown can restore either.
      saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    scale = platform::Settings.Delay_Scale;
    seed = platform::Settings.Seed_Setting;
    charset = platform::Settings.Charset_Setting;
    dirs = platform::Settings.Developer_Dirs;
    author = platform::Settings.Author_Setting;
  }
  void TearDown() override {
    for (const char* name : names) {
      if (saved[name])
        setenv(name, saved[name]->c_str(), 1);
      else
        unsetenv(name);
    }
    platform::Settings.Delay_Scale = scale;
    platform::Settings.Seed_Setting = seed;
    platform::Settings.Charset_Setting = charset;
    platform::Settings.Developer_Dirs = dirs;
    platform::Settings.Author_Setting = author;
  }
  // Any variable a test sets must be listed here, or its value would leak into later tests.
  const char* names[5] = {"DREV_DELAY_SCALE", "DREV_SEED", "DREV_CHARSET", "DREV_DEV_DIRS", "DREV_AUTHOR"};
  std::map<std::string, std::optional<std::string>> saved;
  double scale = 1;
  std::optional<uint64_t> seed;
  platform::Charset charset = platform::Charset::automatic;
  std::vector<std::string> dirs;
  std::string author;
};

TEST_F(Settings_Test, DefaultsWhenNothingIsSet) {
  platform::Load_Settings();
  EXPECT_EQ(platform::Settings.Delay_Scale, 1);
  EXPECT_FALSE(platform::Settings.Seed_Setting.has_value());
  EXPECT_EQ(platform::Settings.Charset_Setting, platform::Charset::automatic);
  EXPECT_TRUE(platform::Settings.Developer_Dirs.empty());
  EXPECT_EQ(platform::Settings.Author_Setting, "");
}

TEST_F(Settings_Test, ValuesAreReadAndBadOnesFallBack) {
  struct Case {
    const char* text;
    // The "-1" case comes after 2.5, so its 1 shows that a bad value brings back the default and
    // doesn't keep the former one. "3x" fails because the whole text must be a number.
    double scale;
  } scales[] = {{"0", 0}, {"2.5", 2.5}, {"-1", 1}, {"fast", 1}, {"", 1}, {"3x", 1}, {"nan", 1}};
  for (const Case& c : scales) {
    setenv("DREV_DELAY_SCALE", c.text, 1);
    platform::Load_Settings();
    EXPECT_EQ(platform::Settings.Delay_Scale, c.scale) << c.text;
  }
  setenv("DREV_SEED", "42", 1);
  setenv("DREV_CHARSET", "UTF8", 1);
  // The empty piece between the two colons is dropped, leaving two directories.
  setenv("DREV_DEV_DIRS", "/home/dev/a::/srv/b", 1);
  setenv("DREV_AUTHOR", "the Drevmoor project team", 1);
  platform::Load_Settings();
  EXPECT_EQ(platform::Settings.Seed_Setting, std::optional<uint64_t>(42));
  EXPECT_EQ(platform::Settings.Charset_Setting, platform::Charset::utf8);
  EXPECT_EQ(platform::Settings.Developer_Dirs, (std::vector<std::string>{"/home/dev/a", "/srv/b"}));
  EXPECT_EQ(platform::Settings.Author_Setting, "the Drevmoor project team");

  // A negative seed counts as none: it neither wraps round to a huge unsigned number nor leaves
  // the 42 in place.
  setenv("DREV_SEED", "-3", 1);
  setenv("DREV_CHARSET", "cp437", 1);
  platform::Load_Settings();
  EXPECT_FALSE(platform::Settings.Seed_Setting.has_value());
  EXPECT_EQ(platform::Settings.Charset_Setting, platform::Charset::cp437);
  setenv("DREV_CHARSET", "latin1", 1);
  platform::Load_Settings();
  EXPECT_EQ(platform::Settings.Charset_Setting, platform::Charset::automatic);
}

TEST_F(Settings_Test, TheSeedSettingFixesTheDraws) {
  setenv("DREV_SEED", "99", 1);
  platform::Load_Settings();
  platform::Forced_Draws.clear();
  platform::Seed_Random();
  std::vector<uint32_t> first;
  // With so wide a range, ten equal draws in a row can't reasonably be chance, as they might be
  // with a small bound.
  for (int i = 0; i < 10; ++i) first.push_back(platform::Random(1u << 30));
  platform::Seed_Random();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(platform::Random(1u << 30), first[i]);
}

}  // namespace
