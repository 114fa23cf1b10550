/*
 * Turns a dialog's finished signal into an awaitable result code: the listener is connected first,
 * then the dialog opens, and a promise dropped without an answer becomes a rejection.
 */
#include "core/widgets/modal_dialog.h"

#include "core/utils/completer.h"

namespace morvado {

namespace {

Task<int> finishedCode(QPointer<QDialog> dialog) {
  // The local Completer ends with this lambda, so the copy held by the connection goes with the
  // dialog and breaks the promise.
  Task<int> finished = [&dialog] {
    Completer<int> done;
    Task<int> task = done.task();
    // Once: a dialog opened again later is awaited again.
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int code) { done.complete(code); },
                     Qt::SingleShotConnection);
    return task;
  }();
  dialog->open();
  co_return co_await std::move(finished);
}

}  // namespace

Task<int> awaitDialog(QPointer<QDialog> dialog) {
  if (!dialog) co_return QDialog::Rejected;
  try {
    co_return co_await finishedCode(dialog);
  } catch (const BrokenPromise&) {
    co_return QDialog::Rejected;
  }
}

}  // namespace morvado
