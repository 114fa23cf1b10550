/*
 * Stacks a value label over a wrapping caption and adds the pair to the row with stretch 1, so
 * that figures side by side share its width. The value starts without text; the caller fills the
 * returned label.
 */
#include "features/purchases/presentation/supplier_stat.h"

#include "core/widgets/theme_roles.h"

#include <QVBoxLayout>

namespace morvado {

QLabel* addSupplierStat(QHBoxLayout* row, const QString& caption, QWidget* parent) {
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* value = new QLabel(parent);
  setTextStyle(value, TextStyle::titleMedium);
  value->setAlignment(Qt::AlignCenter);
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QStringLiteral("supplierStatCaption"));
  setTextStyle(label, TextStyle::bodySmall);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  column->addWidget(value);
  column->addWidget(label);
  row->addLayout(column, 1);
  return value;
}

}  // namespace morvado
