// Hand-offs to background threads. Work that would block the UI (files,
// images, SQLite) runs here; the awaiting coroutine continues on the UI loop.
//
//   QImage scaled = co_await runInBackground([path] { return QImage(path).scaled(...); });
//
//   SerialWorker worker("database");             // one thread, jobs in the order they are awaited
//   int rows = co_await worker.run([&] { return countRows(connection); });
//
// Like every task, the job starts when the task is awaited (or spawned), not
// when it is made. It must not touch UI objects; an exception it throws
// reaches the awaiter.
#pragma once

#include "core/utils/completer.h"
#include "core/utils/task.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace morvado {

namespace detail {

template <class F, class R = std::invoke_result_t<F&>>
std::function<void()> completingJob(F job, Completer<R> done) {
  return [job = std::move(job), done]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        job();
        done.complete();
      } else {
        std::move(done).complete(job());
      }
    } catch (...) {
      done.fail(std::current_exception());
    }
  };
}

void startOnThreadPool(std::function<void()> job);

}  // namespace detail

// Runs `job` on the shared thread pool.
template <class F>
auto runInBackground(F job) -> Task<std::invoke_result_t<F&>> {
  Completer<std::invoke_result_t<F&>> done;
  auto result = done.task();
  detail::startOnThreadPool(detail::completingJob(std::move(job), std::move(done)));
  co_return co_await std::move(result);
}

// One dedicated thread that runs its jobs one at a time in the order they came.
class SerialWorker {
 public:
  explicit SerialWorker(std::string name);
  ~SerialWorker();  // finishes the queued jobs, then joins
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // The worker must outlive the task.
  template <class F>
  auto run(F job) -> Task<std::invoke_result_t<F&>> {
    Completer<std::invoke_result_t<F&>> done;
    auto result = done.task();
    enqueue(detail::completingJob(std::move(job), std::move(done)));
    co_return co_await std::move(result);
  }

  // Queues a job without waiting for it.
  void enqueue(std::function<void()> job);

  bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace morvado
