#include "core/utils/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace morvado {

bool onUiThread() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void postToUi(std::function<void()> job) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

}  // namespace morvado
