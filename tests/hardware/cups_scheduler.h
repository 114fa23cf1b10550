// A CUPS scheduler of the test's own: cupsd in the foreground on a socket in
// a temporary folder, with raw queues whose device the test chooses. libcups
// of this process (and so the printer-queue plugin) is pointed at it through
// CUPS_SERVER for the scheduler's life.
//
//   CupsScheduler cups;
//   if (!cups.available()) GTEST_SKIP() << cups.unavailableReason();
//   cups.addRawQueue("Counter", "socket://127.0.0.1:" + port);
//
// Its programs are the system's (/usr/lib/cups), with one backend more,
// "offline": it does what the USB backend does for a printer that is switched
// on but off line, says so (the reason "offline-report") and holds the job.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace morvado::testing {

class CupsScheduler {
 public:
  CupsScheduler();
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // False only when cupsd is not installed.
  bool available() const { return available_; }
  QString unavailableReason() const { return reason_; }
  // Set when cupsd is installed but did not start: the test fails with it.
  QString startFailure() const { return startFailure_; }

  // Empty on success, else what the command said.
  QString addRawQueue(const QString& name, const QString& deviceUri) const;
  // A queue whose printer says it is off line: its jobs wait while it says so.
  QString addOfflineQueue(const QString& name) const;
  QString rejectJobs(const QString& name) const;
  // A stopped queue keeps its jobs until it is started again, as one whose printer is off.
  QString stopQueue(const QString& name) const;
  QString startQueue(const QString& name) const;
  // The queue's jobs not done yet, one line each as lpstat lists them.
  QStringList pendingJobs(const QString& name) const;
  // Every job of the queue dropped with its history: CUPS no longer reports it at all.
  QString purgeJobs(const QString& name) const;

 private:
  QString run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

  QTemporaryDir folder_;
  QProcess cupsd_;
  QString socketPath_;
  bool available_ = false;
  QString reason_;
  QString startFailure_;
};

}  // namespace morvado::testing
