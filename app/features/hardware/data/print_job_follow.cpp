/*
 * Sends raw bytes to a printer queue and turns the last phase seen of the job into a return or an
 * exception. sendAndFollowJob sends and waits, and reads the queue's state only to word why a job
 * still waits. sendAndFollowJobOrWithdraw builds on it: it catches that waiting exception, cancels
 * the job by the number it carries, then follows it briefly again, because the cancel's answer
 * alone does not settle what is reported. The overload with a WaitingJob picks between the two.
 */
#include "features/hardware/data/print_job_follow.h"

#include "core/logging/app_log.h"

namespace morvado {

namespace {

// How long a job taken back may take to show that it ended.
constexpr std::chrono::seconds kWithdrawnJobEnd{5};

// Matching by prefix lets a reason with a suffix count too: "offline-report" matches "offline".
bool hasReason(const QStringList& reasons, const char* prefix) {
  for (const QString& reason : reasons) {
    if (reason.startsWith(QLatin1String(prefix))) return true;
  }
  return false;
}

// The queue's own problem comes first, then the system's message, then the bare job state. The
// problem is lowercased because it lands in the middle of a sentence.
QString whyWaiting(const PrintJobState& state, const std::optional<QString>& problem) {
  if (problem) return problem->toLower();
  if (!state.message.isEmpty()) return state.message;
  return state.state == QLatin1String("processing") ? QStringLiteral("the printer has not taken it")
                                                     : QStringLiteral("job %1").arg(state.state);
}

}  // namespace

// An exception_ptr shows its type only when rethrown; a null one gives false.
bool isPrintJobWaiting(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const PrintJobWaiting&) {
    return true;
  } catch (...) {
  }
  return false;
}

std::optional<QString> printerQueueProblem(const PrinterQueueInfo& queue) {
  // The first match wins, so a queue that is both stopped and offline reads as stopped.
  if (queue.stopped || hasReason(queue.reasons, "paused")) return QStringLiteral("Printer stopped");
  if (hasReason(queue.reasons, "offline") || hasReason(queue.reasons, "connecting-to-device") ||
      hasReason(queue.reasons, "timed-out")) {
    return QStringLiteral("Printer not reachable");
  }
  if (!queue.acceptingJobs) return QStringLiteral("Printer not accepting jobs");
  return std::nullopt;
}

Task<void> sendAndFollowJob(std::shared_ptr<PrinterQueueClient> queues, QString queue, QByteArray bytes,
                            QString jobName, std::chrono::milliseconds followFor) {
  const qint64 job = co_await queues->sendRaw(queue, std::move(bytes), std::move(jobName));
  // Without a positive job number there is nothing to follow, so the send counts as done.
  if (job <= 0) co_return;
  const PrintJobState state = co_await queues->waitForJob(queue, job, followFor);
  // Only a waiting job gets past this switch; the other phases return or throw here.
  switch (state.phase) {
    case PrintJobPhase::completed:
    case PrintJobPhase::untracked: co_return;
    case PrintJobPhase::unreported:
      throw PrintNotConfirmed(QStringLiteral("The printer queue \u201C%1\u201D did not say what became of the job: "
                                             "it may have printed, and it is not sent again.")
                                  .arg(queue)
                                  .toStdString());
    case PrintJobPhase::failed:
      throw std::runtime_error(QStringLiteral("The printer did not print the job (%1).")
                                   .arg(state.message.isEmpty() ? state.state : state.message)
                                   .toStdString());
    case PrintJobPhase::waiting: break;
  }
  std::optional<QString> problem;
  try {
    const std::vector<PrinterQueueInfo> states = co_await queues->queueStates();
    for (const PrinterQueueInfo& info : states) {
      if (info.name == queue) problem = printerQueueProblem(info);
    }
  } catch (...) {
    // The state only words the reason, so failing to read it must not hide that the job waits.
    problem.reset();
  }
  const QString reason = whyWaiting(state, problem);
  throw PrintJobWaiting(QStringLiteral("Waiting for the printer \u201C%1\u201D (%2): the job stays in its queue and "
                                       "prints when the printer is back. It is not sent again.")
                            .arg(queue, reason)
                            .toStdString(),
                        queue, job, reason);
}

Task<void> sendAndFollowJobOrWithdraw(std::shared_ptr<PrinterQueueClient> queues, QString queue, QByteArray bytes,
                                      QString jobName, std::chrono::milliseconds followFor) {
  // The exception is copied out because co_await is not allowed inside a catch handler. Other
  // failures of the send pass straight to the caller.
  std::optional<PrintJobWaiting> waiting;
  try {
    co_await sendAndFollowJob(queues, queue, std::move(bytes), std::move(jobName), followFor);
    co_return;
  } catch (const PrintJobWaiting& stillQueued) {
    waiting = stillQueued;
  }
  bool refused = false;
  try {
    co_await queues->cancelJob(queue, waiting->job());
  } catch (...) {
    AppLog::w(QStringLiteral("A print job still waiting could not be taken back"), std::current_exception());
    // A refused cancel is not the end: the job may have finished already, which the next wait can
    // show.
    refused = true;
  }
  // The job's end tells what happened: taken back, printed in the meantime, or still there.
  PrintJobState after;
  try {
    after = co_await queues->waitForJob(queue, waiting->job(), kWithdrawnJobEnd);
  } catch (...) {
    AppLog::w(QStringLiteral("A print job taken back could not be followed"), std::current_exception());
  }
  // The job printed before the cancel reached it, so this is a success.
  if (after.phase == PrintJobPhase::completed) co_return;
  // A job the system no longer reports counts as withdrawn only if the cancel went through; after
  // a refusal it might still print, so it ends in PrintJobWaiting below.
  const bool gone = after.phase == PrintJobPhase::untracked || after.phase == PrintJobPhase::unreported;
  if (after.phase == PrintJobPhase::failed || (!refused && gone)) {
    throw std::runtime_error(QStringLiteral("The printer \u201C%1\u201D did not print it (%2), so it was taken off "
                                            "the queue and will not print later.")
                                 .arg(queue, waiting->reason())
                                 .toStdString());
  }
  throw PrintJobWaiting(QStringLiteral("Waiting for the printer \u201C%1\u201D (%2): the job could not be taken off "
                                       "its queue and may print when the printer is back.")
                            .arg(queue, waiting->reason())
                            .toStdString(),
                        queue, waiting->job(), waiting->reason());
}

// Not a coroutine itself: it hands back the chosen function's task. The last call passes a
// duration in fifth place, so it resolves to the overload without WaitingJob and does not recurse.
Task<void> sendAndFollowJob(std::shared_ptr<PrinterQueueClient> queues, QString queue, QByteArray bytes,
                            QString jobName, WaitingJob waiting, std::chrono::milliseconds followFor) {
  if (waiting == WaitingJob::takenBack) {
    return sendAndFollowJobOrWithdraw(std::move(queues), std::move(queue), std::move(bytes), std::move(jobName),
                                      followFor);
  }
  return sendAndFollowJob(std::move(queues), std::move(queue), std::move(bytes), std::move(jobName), followFor);
}

}  // namespace morvado
