// The register's full backup of a register of 1,000,000 bills (the reports benchmark's file), set against the
// simplest fast way to an archive of the same database: SQLite's own ".backup" of the file, then "zip" of the copy,
// in the same run. Each runs as a child process started as a person starts it (posctl backup, as the Backup & Sync
// panel runs it), so its peak memory is its own: the child's maxrss as the kernel counts it.
//
//   build/bench/backup_bench      prints both times, their ratio (target: at most 1.5) and the peak memory of each
//                                 (target for the register's: at most 64 MB, whatever the number of bills)
#include "million_bills_file.h"
#include "run_times_reporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace morvado;

constexpr double kMostPeakMegabytes = 64;

struct ChildRun {
  int status = -1;
  double peakMegabytes = 0;
};

// Runs the program to its end; its exit status and peak resident memory.
ChildRun runChild(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss / 1024.0};
}

void BM_RegisterBackup(benchmark::State& state) {
  const QString database = millionbills::readyFile();
  QTemporaryDir out;
  const std::string archive = QDir(out.path()).filePath(QStringLiteral("backup.zip")).toStdString();
  double peak = 0;
  for (auto _ : state) {
    const ChildRun run = runChild({POSCTL_TOOL, "backup", database.toStdString(), archive});
    if (run.status != 0) state.SkipWithError("posctl backup failed");
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_MB"] = peak;
  state.counters["archive_MB"] = QFile(QString::fromStdString(archive)).size() / 1048576.0;
}
BENCHMARK(BM_RegisterBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupAndZipFloor(benchmark::State& state) {
  const QString database = millionbills::readyFile();
  QTemporaryDir out;
  const std::string copy = QDir(out.path()).filePath(QStringLiteral("cartello.sqlite")).toStdString();
  const std::string archive = QDir(out.path()).filePath(QStringLiteral("floor.zip")).toStdString();
  double peak = 0;
  for (auto _ : state) {
    const ChildRun snapshot = runChild({"sqlite3", database.toStdString(), ".backup '" + copy + "'"});
    const ChildRun packed = runChild({"zip", "-q", "-j", archive, copy});
    if (snapshot.status != 0 || packed.status != 0) state.SkipWithError("sqlite3 .backup or zip failed");
    peak = std::max({peak, snapshot.peakMegabytes, packed.peakMegabytes});
  }
  state.counters["peak_MB"] = peak;
  state.counters["archive_MB"] = QFile(QString::fromStdString(archive)).size() / 1048576.0;
}
BENCHMARK(BM_BackupAndZipFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return morvado::runBenchmarksWithSummary(argc, argv, [](const morvado::RunTimesReporter& runs) {
    runs.printRatio("backup ours/.backup+zip", "BM_RegisterBackup/iterations:1/real_time",
                    "BM_BackupAndZipFloor/iterations:1/real_time", 1.5);
    std::cout << "peak memory target of the register's backup: at most " << kMostPeakMegabytes << " MB\n";
  });
}
