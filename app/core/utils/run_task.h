// Runs a task to its end from plain code: tests, tools and benchmarks. It spins
// a local event loop, so never call it from app code that the UI loop runs.
//
//   auto rows = runTaskToCompletion(db.select(...));   // rethrows the task's error
#pragma once

#include "core/utils/task.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace morvado {

namespace detail {

template <class T>
Task<void> captureOutcome(Task<T> task, std::optional<T>* value, std::exception_ptr* error, bool* done,
                          QEventLoop* loop) {
  try {
    T result = co_await std::move(task);
    value->emplace(std::move(result));
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

inline Task<void> captureOutcome(Task<void> task, std::optional<bool>* value, std::exception_ptr* error, bool* done,
                                 QEventLoop* loop) {
  try {
    co_await std::move(task);
    value->emplace(true);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

}  // namespace detail

template <class T>
T runTaskToCompletion(Task<T> task) {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
  QEventLoop loop;
  std::optional<Stored> value;
  std::exception_ptr error;
  bool done = false;
  spawn(detail::captureOutcome(std::move(task), &value, &error, &done, &loop));
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

// Turns the event loop until every spawned task has ended, so that what a tool
// started in the background (a counter's write) lands before it exits.
inline void runUntilSpawnedTasksEnd() {
  while (spawnedTasksRunning() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace morvado
