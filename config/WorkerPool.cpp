/*
 * Shares a loop's contiguous blocks between worker threads and the calling thread. run posts the
 * loop under the mutex and wakes every worker. The caller takes block 0 and worker w takes block w
 * + 1, and run returns once pending_ reaches zero. The destructor sets stopping_ and joins every
 * worker.
 */
#include "config/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace echo {

namespace {

// For count 10 over 3 blocks, the blocks start at 0, 3 and 6, and the last ends at 10.
std::size_t blockBegin(std::size_t count, std::size_t blocks, std::size_t block) {
  // count * block may pass 2^64 only for counts no array here reaches.
  return count * block / blocks;
}

} // namespace

WorkerPool::WorkerPool(std::int32_t nbThreads) {
  // nbThreads 4 starts three workers; 0 or 1 starts none.
  const std::size_t extra = nbThreads > 1 ? static_cast<std::size_t>(nbThreads - 1) : 0;
  workers_.reserve(extra);
  for (std::size_t w = 0; w < extra; ++w) {
    try {
      workers_.emplace_back([this, w] { work(w + 1); });
    } catch (const std::system_error&) {
      break; // keep the threads the system granted
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

std::size_t WorkerPool::blockCount(std::size_t count, std::size_t grain) const {
  const std::size_t byGrain = count / std::max<std::size_t>(grain, 1);
  // For count 100 and grain 30 this gives 3 blocks, capped at the thread count.
  return std::min<std::size_t>(static_cast<std::size_t>(size()), std::max<std::size_t>(byGrain, 1));
}

void WorkerPool::run(std::size_t blocks, std::size_t count, Task task, const void* body) {
  {
    const std::lock_guard lock(mutex_);
    task_ = task;
    body_ = body;
    count_ = count;
    blocks_ = blocks;
    pending_ = workers_.size();
    ++loop_;
  }
  wake_.notify_all();
  task(body, 0, blockBegin(count, blocks, 1));
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return pending_ == 0; });
}

void WorkerPool::work(std::size_t block) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Comparing loop_ with the last seen count catches a loop posted before this worker began
    // waiting.
    wake_.wait(lock, [&] { return stopping_ || loop_ != seen; });
    if (stopping_) {
      return;
    }
    seen = loop_;
    const Task task = task_;
    const void* body = body_;
    const std::size_t count = count_;
    const std::size_t blocks = blocks_;
    lock.unlock();
    // Workers past the block count skip the body but still decrement pending_.
    if (block < blocks) {
      task(body, blockBegin(count, blocks, block), blockBegin(count, blocks, block + 1));
    }
    lock.lock();
    if (--pending_ == 0) {
      finished_.notify_one();
    }
  }
}

} // namespace echo
