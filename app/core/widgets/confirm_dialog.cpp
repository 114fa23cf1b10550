/*
 * Builds a small dialog, opens it and suspends the calling coroutine until the dialog reports that
 * it has finished. The dialog's result travels through a Completer into the awaited task, so
 * nothing after the wait touches the dialog, which deletes itself on closing.
 */
#include "core/widgets/confirm_dialog.h"

#include "core/utils/completer.h"
#include "core/widgets/theme_roles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kDestructiveRed{0xC6, 0x28, 0x28};

}  // namespace

Task<bool> askToConfirm(QWidget* parent, ConfirmQuestion question) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(question.objectName);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(question.title);
  auto* column = new QVBoxLayout(dialog);
  // As large as the wrapped question: a window sized otherwise takes a height for another width and cuts it.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* text = new QLabel(question.text, dialog);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  // A label is no mnemonic: an "&" in it is shown as one.
  auto* cancel = new QPushButton(QString(question.cancel).replace(QLatin1Char('&'), QStringLiteral("&&")), dialog);
  auto* confirm = new QPushButton(QString(question.confirm).replace(QLatin1Char('&'), QStringLiteral("&&")), dialog);
  setButtonKind(cancel, ButtonKind::text);
  setButtonKind(confirm, ButtonKind::filled);
  if (question.destructive) {
    // A style sheet set on the button itself outranks the rules inherited from the application's,
    // so the red replaces the filled look.
    confirm->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; }")
                               .arg(kDestructiveRed.name()));
  }
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  Completer<bool> answer;
  Task<bool> answered = answer.task();
  // Connected before the dialog opens, so its end cannot be missed. Cancel, Escape and the
  // window's close button all give a result other than Accepted, hence false.
  QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) mutable {
    // Guards against completing the same answer twice.
    if (!answer.isCompleted()) answer.complete(result == QDialog::Accepted);
  });
  // open() returns at once, unlike exec(), so the event loop keeps running while the coroutine
  // waits.
  dialog->open();
  co_return co_await std::move(answered);
}

}  // namespace morvado
