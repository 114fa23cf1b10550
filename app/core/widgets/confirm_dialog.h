// A question with Cancel and one confirming button, asked window-modal
// without blocking the event loop.
//
//   if (!co_await askToConfirm(screen, {.objectName = QStringLiteral("archiveDialog"),
//                                       .title = QStringLiteral("Archive old bills?"),
//                                       .text = warning, .confirm = QStringLiteral("Archive")}))
//     co_return;
#pragma once

#include "core/utils/task.h"

#include <QString>
#include <QWidget>

namespace morvado {

struct ConfirmQuestion {
  QString objectName;  // finds the dialog in tests
  QString title;
  QString text;
  QString confirm;  // the filled button's label, shown as written ("Restore & Restart")
  QString cancel = QStringLiteral("Cancel");
  bool destructive = false;  // the confirming button red: the step replaces or removes what is there
};

// True only for the confirming button; any other way of closing answers false.
Task<bool> askToConfirm(QWidget* parent, ConfirmQuestion question);

}  // namespace morvado
