/*
 * Runs jobs on Qt's shared pool or, in order, on a SerialWorker's own thread, where mutex_ guards
 * the queue and the stop flag.
 */
#include "core/utils/background.h"

#include <QThreadPool>

#include <pthread.h>

namespace morvado {

namespace detail {

void startOnThreadPool(std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); }

}  // namespace detail

SerialWorker::SerialWorker(std::string name) : thread_([this] { loop(); }) {
  // Linux allows 15 characters plus the terminator, so "installer download" becomes "installer
  // downl".
  pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SerialWorker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Tests the queue and not stopping_, so jobs still queued run before the thread ends.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace morvado
