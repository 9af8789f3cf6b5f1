/*
 * Tests the millisecond clocks with an injected source for exact values and against real time for
 * plausible ones. The source stays in force between calls, so each test puts the real clock back
 * with an empty function.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, InjectedSourceWrapsAndSignedDifferenceStaysSmall) {
  std::uint32_t now = 0xFFFFFFF0u;
  SetClockSourceForTesting([&] { return now; });
  const std::uint32_t before = TimeMs();
  now += 0x20;  // wraps past zero
  const std::uint32_t after = TimeMs();
  SetClockSourceForTesting({});
  EXPECT_EQ(after, 0x10u);
  // Unsigned subtraction wraps too: 0x10 - 0xFFFFFFF0 gives 0x20.
  EXPECT_EQ(static_cast<std::int32_t>(after - before), 0x20);
}

TEST(Clock, RealClockAdvancesAcrossASleep) {
  SetClockSourceForTesting({});
  const std::uint32_t before = TimeMs();
  SleepMs(25);
  const auto elapsed = static_cast<std::int32_t>(TimeMs() - before);
  EXPECT_GE(elapsed, 25);
  EXPECT_LT(elapsed, 5000);
}

TEST(Clock, TickClockLagsTheFineClockByLessThanATick) {
  SetClockSourceForTesting({});
  for (int i = 0; i < 100; ++i) {
    const std::uint32_t tick = TickMs();
    // The tick is read first, so time passing between the two reads can only enlarge the lag, not
    // make it negative.
    const auto lag = static_cast<std::int32_t>(TimeMs() - tick);
    ASSERT_GE(lag, 0) << "never ahead";
    ASSERT_LT(lag, 50);
    SleepMs(1);
  }
  std::uint32_t now = 1234;
  SetClockSourceForTesting([&] { return now; });
  EXPECT_EQ(TickMs(), 1234u) << "an injected source steers both";
  SetClockSourceForTesting({});
}
