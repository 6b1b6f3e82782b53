/*
 * Tests the worker pool, the thread-count resolution and the progress display.
 * WorkerPool::forBlocks must split a count into contiguous blocks whose bounds follow
 * count*b/blocks. It must run the first block on the caller and return only when every block is
 * done. resolveThreadCount takes the request first, then ECHOSIM_THREADS, then the core count
 * capped at kMaxThreads; on a refusal it prints a message and leaves its output alone.
 * ProgressDisplay writes into a temporary file that streamText reads back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "config/ProgressDisplay.h"
#include "config/ThreadCount.h"
#include "config/WorkerPool.h"
#include "support/ScopedEnvironment.h"

namespace echo {
namespace {

using testing::ScopedEnvironment;

// Every iteration runs exactly once, in contiguous blocks that follow the
// documented split, whatever the thread count and the grain.
TEST(WorkerPool, RunsEveryIterationOnceInContiguousBlocks) {
  // One row per split: the pool size, the loop count, the grain and the number of blocks the split
  // must give. For example, 3 threads, 100 iterations and a grain of 40 give 2 blocks.
  struct Case {
    std::int32_t threads;
    std::size_t count;
    std::size_t grain;
    std::size_t blocks; // expected number of blocks
  };
  const Case cases[] = {{1, 100, 1, 1}, {2, 100, 1, 2}, {3, 100, 1, 3},  {4, 3, 1, 3},
                        {4, 0, 1, 0},   {2, 1, 1, 1},   {3, 100, 40, 2}, {3, 100, 200, 1}};
  for (const Case& c : cases) {
    WorkerPool pool(c.threads);
    ASSERT_EQ(pool.size(), c.threads);
    std::vector<std::atomic<int>> visits(c.count);
    // Each block claims the next slot through the atomic counter, so blocks running at once never
    // share one; no row expects more blocks than threads.
    std::vector<std::pair<std::size_t, std::size_t>> blocks(static_cast<std::size_t>(c.threads));
    std::atomic<std::size_t> nbBlocks{0};
    pool.forBlocks(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
      blocks[nbBlocks++] = {begin, end};
      for (std::size_t i = begin; i < end; ++i) {
        ++visits[i];
      }
    });
    ASSERT_EQ(nbBlocks, c.blocks) << c.threads << " threads, " << c.count;
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(visits[i], 1) << i;
    }
    for (std::size_t b = 0; b < c.blocks; ++b) {
      bool found = false;
      // With 100 iterations in 3 blocks the expected bounds are 0-33, 33-66 and 66-100.
      const std::size_t begin = c.count * b / c.blocks;
      const std::size_t end = c.count * (b + 1) / c.blocks;
      // Blocks finish in any order, so each expected pair is searched among all recorded slots.
      for (std::size_t k = 0; k < c.blocks; ++k) {
        found = found || (blocks[k].first == begin && blocks[k].second == end);
      }
      EXPECT_TRUE(found) << "block " << b << " of " << c.blocks;
    }
  }
}

// Loops posted one after another see the writes of the previous ones, and the
// blocks run on separate threads.
TEST(WorkerPool, RunsSuccessiveLoopsOnItsThreads) {
  WorkerPool pool(2);
  std::vector<long> values(1000, 0);
  std::vector<std::thread::id> runners(2);
  for (int pass = 0; pass < 200; ++pass) {
    pool.forBlocks(values.size(), 1, [&](std::size_t begin, std::size_t end) {
      // With 1000 values in 2 blocks the second starts at 500, so slot 0 records the runner of the
      // first block.
      runners[begin == 0 ? 0 : 1] = std::this_thread::get_id();
      for (std::size_t i = begin; i < end; ++i) {
        ++values[i];
      }
    });
    // Moved across the block boundary: the next pass has each thread
    // increment values the other thread wrote.
    std::rotate(values.begin(), values.begin() + 1, values.end());
  }
  // Each value gains one per pass whatever block holds it, so 200 everywhere shows that no write
  // was lost between passes.
  for (const long v : values) {
    EXPECT_EQ(v, 200);
  }
  // The first block runs on the calling thread and the second runs on another thread.
  EXPECT_EQ(runners[0], std::this_thread::get_id());
  EXPECT_NE(runners[1], runners[0]);
}

TEST(ThreadCount, RequestThenEnvironmentThenEveryCore) {
  // Starts at -5 so that each success visibly writes the count.
  std::int32_t count = -5;
  {
    ScopedEnvironment variable("ECHOSIM_THREADS", "3");
    ASSERT_EQ(resolveThreadCount(2, count), kSuccess);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(resolveThreadCount(0, count), kSuccess);
    EXPECT_EQ(count, 3);
  }
  // hardware_concurrency may report 0, hence the floor of 1.
  const auto cores = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  // An unset variable and an empty one both fall back to the core count.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnvironment variable("ECHOSIM_THREADS", unset);
    ASSERT_EQ(resolveThreadCount(0, count), kSuccess);
    EXPECT_EQ(count, std::min(cores, kMaxThreads));
  }
}

TEST(ThreadCount, RefusesValuesThatAreNotAThreadCount) {
  for (const char* value : {"0", "-2", "two", "2x", "1.5", "1025", "99999999999999999999"}) {
    ScopedEnvironment variable("ECHOSIM_THREADS", value);
    std::int32_t count = 7;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(resolveThreadCount(0, count), kInvalidSettings) << value;
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("ECHOSIM_THREADS"), std::string::npos) << value;
    EXPECT_NE(console.find(value), std::string::npos) << value;
    // A refusal keeps the previous count.
    EXPECT_EQ(count, 7);
  }
  std::int32_t count = 7;
  ::testing::internal::CaptureStdout();
  // A request above kMaxThreads is refused with a message too.
  EXPECT_EQ(resolveThreadCount(kMaxThreads + 1, count), kInvalidSettings);
  EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
  EXPECT_EQ(count, 7);
}

std::string streamText(std::FILE* stream) {
  // The flush and the rewind are needed before reading back what was just written from the start.
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// The line is rewritten in place with the count and the time left, then
// erased; a display that is not enabled writes nothing.
TEST(ProgressDisplay, RewritesOneLineAndErasesIt) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  {
    // "\r\033[K" returns to the line start and clears it. The first update is shown, the second is
    // dropped within the refresh interval, and the destructor clears the line.
    ProgressDisplay progress(stream, true, "Propagation", "planes");
    progress.update(0, 701);
    progress.update(1, 701); // within the refresh interval: not shown
  }
  EXPECT_EQ(streamText(stream), "\r\033[KPropagation: 0 of 701 planes\r\033[K");
  std::fclose(stream);

  stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  {
    ProgressDisplay progress(stream, true, "RF synthesis", "scatterers");
    // The pause gives the display elapsed time from which to estimate the time left.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    progress.update(250, 1000);
  }
  const std::string text = streamText(stream);
  EXPECT_EQ(text.rfind("\r\033[KRF synthesis: 250 of 1000 scatterers, ", 0), 0u) << text;
  EXPECT_NE(text.find(" s left\r\033[K"), std::string::npos) << text;
  std::fclose(stream);

  stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  {
    ProgressDisplay progress(stream, false, "Propagation", "planes");
    progress.update(3, 10);
  }
  EXPECT_EQ(streamText(stream), "");
  std::fclose(stream);
}

TEST(ProgressDisplay, FormatsTheTimeLeft) {
  // Under a minute in seconds, where 0.2 already shows as 1 s. Then minutes with two-digit seconds
  // (247 s gives 4 min 07 s), hours with two-digit minutes (11100 s gives 3 h 05 min), and a fixed
  // text past 30 years.
  const std::pair<double, const char*> cases[] = {{0.0, "0 s"},
                                                  {0.2, "1 s"},
                                                  {59.0, "59 s"},
                                                  {60.0, "1 min 00 s"},
                                                  {247.0, "4 min 07 s"},
                                                  {3600.0, "1 h 00 min"},
                                                  {11100.0, "3 h 05 min"},
                                                  {1e12, "more than 30 years"}};
  for (const auto& [seconds, expected] : cases) {
    char text[48];
    formatDuration(seconds, text, sizeof text);
    EXPECT_STREQ(text, expected) << seconds;
  }
}

} // namespace
} // namespace echo
