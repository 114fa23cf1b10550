// Lets posted events and deferred deletions run, as the event loop does between two things a person does.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace morvado::testing {

inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace morvado::testing
