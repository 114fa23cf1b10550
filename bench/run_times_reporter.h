// RunTimesReporter: the console report, then a summary of the runs' real times
// (milliseconds, as the benchmarks report them), such as our code's time over
// raw SQLite's in the same run.
//
//   return runBenchmarksWithSummary(argc, argv, [](const RunTimesReporter& runs) {
//     runs.printRatio("writer/raw", "BM_Writer/iterations:1/real_time", "BM_Raw/iterations:1/real_time", 2);
//   });
#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvado {

class RunTimesReporter : public benchmark::ConsoleReporter {
 public:
  explicit RunTimesReporter(std::function<void(const RunTimesReporter&)> summary) : summary_(std::move(summary)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(*this);
  }

  // None when the run was filtered out.
  std::optional<double> time(const std::string& run) const {
    const auto found = times_.find(run);
    if (found == times_.end()) return std::nullopt;
    return found->second;
  }
  // "<label> ratio: 1.4 (target: at most 2)" when both ran.
  void printRatio(const char* label, const std::string& run, const std::string& baseline, double target) const {
    const std::optional<double> ours = time(run);
    const std::optional<double> base = time(baseline);
    if (!ours || !base || *base <= 0) return;
    std::cout << label << " ratio: " << *ours / *base << " (target: at most " << target << ")\n";
  }

 private:
  std::function<void(const RunTimesReporter&)> summary_;
  std::map<std::string, double> times_;
};

inline int runBenchmarksWithSummary(int argc, char** argv, std::function<void(const RunTimesReporter&)> summary) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RunTimesReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace morvado
