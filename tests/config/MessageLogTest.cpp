/*
 * Checks MessageLog's level filter and the length limits of its formatted messages, reading what
 * reaches standard output.
 */
#include <gtest/gtest.h>

#include "config/MessageLog.h"

namespace echo {
namespace {

TEST(MessageLog, PrintsOnlyAtOrBelowItsLevel) {
  MessageLog log;
  EXPECT_EQ(log.getLevel(), 2);
  log.setLevel(0);
  testing::internal::CaptureStdout();
  // say prints its text unformatted, so the percent sign comes out as written.
  log.say(0, "shown 100%\n");
  log.say(1, "hidden\n");
  log.sayf(0, "Compute line %d of %d\n", 2, 3);
  log.sayf(1, "hidden %d\n", 1);
  // A negative level silences even level-0 messages.
  log.setLevel(-1);
  log.say(0, "silenced\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 100%\nCompute line 2 of 3\n");
}

TEST(MessageLog, FormattedMessagesAreCutToTheirCapacity) {
  MessageLog log;
  const std::string longText(6000, 'a');
  testing::internal::CaptureStdout();
  log.sayf(0, "%s", longText.c_str());
  // A 6000-character message comes out cut to 4999 characters.
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 4999u);
  testing::internal::CaptureStdout();
  log.sayf(0, "%01500d", 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 1023u);
  testing::internal::CaptureStdout();
  log.sayf(0, "%01500d%d%d%d", 1, 2, 3, 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 1503u);
  testing::internal::CaptureStdout();
  log.sayf(0, "%.1f ms\n", 2.25f);
  // 2.25 is an exact binary tie, and "%.1f" rounds it to the even digit, giving 2.2.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2.2 ms\n");
}

} // namespace
} // namespace echo
