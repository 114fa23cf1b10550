/*
 * Takes the thread that the QCoreApplication object lives in as the UI thread, and queues jobs
 * there even when the caller is already on it.
 */
#include "core/utils/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace morvado {

bool onUiThread() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void postToUi(std::function<void()> job) {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

}  // namespace morvado
