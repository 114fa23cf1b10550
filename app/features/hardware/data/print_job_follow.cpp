#include "features/hardware/data/print_job_follow.h"

namespace morvado {

namespace {

bool hasReason(const QStringList& reasons, const char* prefix) {
  for (const QString& reason : reasons) {
    if (reason.startsWith(QLatin1String(prefix))) return true;
  }
  return false;
}

QString whyWaiting(const PrintJobState& state, const std::optional<QString>& problem) {
  if (problem) return problem->toLower();
  if (!state.message.isEmpty()) return state.message;
  return state.state == QLatin1String("processing") ? QStringLiteral("the printer has not taken it")
                                                     : QStringLiteral("job %1").arg(state.state);
}

}  // namespace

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
  if (job <= 0) co_return;
  const PrintJobState state = co_await queues->waitForJob(queue, job, followFor);
  switch (state.phase) {
    case PrintJobPhase::completed:
    case PrintJobPhase::untracked: co_return;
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
    problem.reset();
  }
  throw PrintJobWaiting(QStringLiteral("Waiting for the printer \u201C%1\u201D (%2): the job stays in its queue and "
                                       "prints when the printer is back. It is not sent again.")
                            .arg(queue, whyWaiting(state, problem))
                            .toStdString(),
                        queue, job);
}

}  // namespace morvado
