#include "core/widgets/confirm_dialog.h"

#include "core/utils/completer.h"
#include "core/widgets/theme_roles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

Task<bool> askToConfirm(QWidget* parent, ConfirmQuestion question) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(question.objectName);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(question.title);
  auto* column = new QVBoxLayout(dialog);
  auto* text = new QLabel(question.text, dialog);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(question.cancel, dialog);
  auto* confirm = new QPushButton(question.confirm, dialog);
  setButtonKind(cancel, ButtonKind::text);
  setButtonKind(confirm, ButtonKind::filled);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  Completer<bool> answer;
  Task<bool> answered = answer.task();
  QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) mutable {
    if (!answer.isCompleted()) answer.complete(result == QDialog::Accepted);
  });
  dialog->open();
  co_return co_await std::move(answered);
}

}  // namespace morvado
