// A raw job on a printer queue is printed only when the system says the job
// completed: it is followed until it ends or its time runs out. A job still in
// the queue then (the printer is off, stopped, or does not read) is reported as
// waiting, never as printed; it stays in the queue and prints when the printer
// comes back, so nothing is sent again unless a person asks.
//
//   co_await sendAndFollowJob(queues, "Counter", bytes, "Morvado receipt", 15s);
//   // returns: printed; throws PrintJobWaiting: still queued; PrintNotConfirmed: the system
//   // lost track of it (it may have printed); std::runtime_error: failed
//
// A kitchen ticket is sent again by a person as soon as it failed, so one
// still waiting is taken back out of its queue instead (WaitingJob::takenBack):
// then a failed send leaves nothing to print later, and the retry prints once.
#pragma once

#include "features/hardware/data/print_not_confirmed.h"
#include "features/hardware/data/printer_queue_client.h"

#include <chrono>
#include <exception>
#include <stdexcept>

namespace morvado {

inline constexpr std::chrono::seconds kPrintJobFollowLimit{15};

// The sentence says that the job waits and why, and that it is not sent again.
class PrintJobWaiting : public std::runtime_error {
 public:
  PrintJobWaiting(const std::string& sentence, QString queue, qint64 job, QString reason)
      : std::runtime_error(sentence), queue_(std::move(queue)), job_(job), reason_(std::move(reason)) {}
  const QString& queue() const { return queue_; }
  qint64 job() const { return job_; }
  // Why it waits: "printer stopped", "the printer has not taken it", ...
  const QString& reason() const { return reason_; }

 private:
  QString queue_;
  qint64 job_;
  QString reason_;
};

// Whether a print failed only in that its job still waits in the queue: the
// cashier is told so, not "Print failed", and should not print it again.
bool isPrintJobWaiting(const std::exception_ptr& failure);

// Returns when the job completed (or the system cannot follow jobs); a send
// that the system refuses throws its sentence.
Task<void> sendAndFollowJob(std::shared_ptr<PrinterQueueClient> queues, QString queue, QByteArray bytes,
                            QString jobName, std::chrono::milliseconds followFor = kPrintJobFollowLimit);

// What becomes of a job still waiting when its follow ends.
enum class WaitingJob {
  leftQueued,  // it prints when the printer is back; PrintJobWaiting
  takenBack,   // out of its queue, so the person who sends it again gets it once
};

// As sendAndFollowJob, but a job still waiting when the follow ends is taken
// out of its queue and the send fails with a sentence that says so. Should the
// system not let it go (it may print when the printer is back), PrintJobWaiting
// says that instead. A job that printed just as it was taken back counts as printed.
Task<void> sendAndFollowJobOrWithdraw(std::shared_ptr<PrinterQueueClient> queues, QString queue, QByteArray bytes,
                                      QString jobName, std::chrono::milliseconds followFor = kPrintJobFollowLimit);
// sendAndFollowJob or sendAndFollowJobOrWithdraw, as `waiting` says.
Task<void> sendAndFollowJob(std::shared_ptr<PrinterQueueClient> queues, QString queue, QByteArray bytes,
                            QString jobName, WaitingJob waiting,
                            std::chrono::milliseconds followFor = kPrintJobFollowLimit);

// "Printer stopped", "Printer not reachable", "Printer not accepting jobs": what
// keeps a queue from printing now; none when it can print.
std::optional<QString> printerQueueProblem(const PrinterQueueInfo& queue);

}  // namespace morvado
