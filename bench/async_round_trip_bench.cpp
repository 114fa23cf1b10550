// How long one hop from the UI loop to a worker and back takes: the floor under
// every database call and background job of the app.
#include "core/utils/background.h"
#include "core/utils/run_task.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using morvado::Task;

Task<int> roundTrip(morvado::SerialWorker* worker, int value) {
  Task<int> job = worker->run([value] { return value + 1; });
  co_return co_await std::move(job);
}

void BM_UiToSerialWorkerAndBack(benchmark::State& state) {
  morvado::SerialWorker worker("bench");
  int value = 0;
  for (auto _ : state) value = morvado::runTaskToCompletion(roundTrip(&worker, value));
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_UiToSerialWorkerAndBack);

void BM_UiToThreadPoolAndBack(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    value = morvado::runTaskToCompletion(morvado::runInBackground([value] { return value + 1; }));
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_UiToThreadPoolAndBack);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
