#include "core/widgets/dialog_button_row.h"

#include "core/widgets/theme_roles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

QPushButton* addDialogButtonRow(QDialog* dialog, QVBoxLayout* column, const QList<QPushButton*>& before) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  for (QPushButton* button : before + QList<QPushButton*>{close}) {
    setButtonKind(button, ButtonKind::text);
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  column->addLayout(row);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  return close;
}

}  // namespace morvado
