#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace echo {

// A fixed set of threads that share loops of independent iterations with the
// thread that owns the pool. A loop is cut into contiguous blocks, one per
// thread; iterations that write separate data therefore give the same results
// whatever the number of threads. Started once per computation, before its
// loops; used from its owning thread only.
class WorkerPool {
public:
  // nbThreads threads in all, the owning thread included (at least 1). When
  // the system refuses a thread, the pool works with those it has.
  explicit WorkerPool(std::int32_t nbThreads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::int32_t size() const { return static_cast<std::int32_t>(workers_.size()) + 1; }

  // Runs body(begin, end) over [0, count) cut into B contiguous blocks, block
  // b = [count b / B, count (b + 1) / B), B the thread count or fewer so that
  // each block holds at least `grain` iterations; one block per thread, the
  // owning thread taking the first. Returns when every block is done. The body
  // must not throw.
  template <class Body> void forBlocks(std::size_t count, std::size_t grain, const Body& body) {
    const std::size_t blocks = blockCount(count, grain);
    if (blocks <= 1) {
      if (count > 0) {
        body(std::size_t{0}, count);
      }
      return;
    }
    run(blocks, count, &callBody<Body>, &body);
  }

private:
  using Task = void (*)(const void* body, std::size_t begin, std::size_t end);
  template <class Body> static void callBody(const void* body, std::size_t begin, std::size_t end) {
    (*static_cast<const Body*>(body))(begin, end);
  }

  std::size_t blockCount(std::size_t count, std::size_t grain) const;
  void run(std::size_t blocks, std::size_t count, Task task, const void* body);
  void work(std::size_t block);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;     // a loop was posted, or the pool stops
  std::condition_variable finished_; // the last worker left the posted loop
  std::uint64_t loop_ = 0;           // number of loops posted so far
  std::size_t pending_ = 0;          // workers still inside the posted loop
  bool stopping_ = false;
  // The posted loop.
  Task task_ = nullptr;
  const void* body_ = nullptr;
  std::size_t count_ = 0;
  std::size_t blocks_ = 0;
};

} // namespace echo
