// One figure of a supplier summary: a bold value over a small centred caption.
//
//   QLabel* owed = addSupplierStat(row, QStringLiteral("Total you owe"), card);
//   owed->setText(currency.format(total));
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QString>

namespace morvado {

// Adds the figure to `row` and gives its value label.
QLabel* addSupplierStat(QHBoxLayout* row, const QString& caption, QWidget* parent);

}  // namespace morvado
