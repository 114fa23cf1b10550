// The list of tables a table action may go to ("Merge Table 2 with…", "Shift
// Table 2 to…"): one row per candidate with its stage colour, name and running
// total, or the empty text when there is none. A row closes it with that
// table's id; "Cancel" or closing it gives none.
//
//   std::optional<QString> target = co_await pickTable(screen, formatter, title, candidates, empty);
#pragma once

// moc cannot read the coroutine and concept headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/currency.h"
#include "core/utils/task.h"
#include "features/kitchen/data/table_overview.h"
#endif

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QPushButton;

namespace morvado {

class TablePickerDialog : public QDialog {
  Q_OBJECT

 public:
  TablePickerDialog(const QString& title, const std::vector<TableOverview>& candidates, const QString& emptyText,
                    const CurrencyFormatter& formatter, QWidget* parent = nullptr);

  // The row of a table, by its id; none when it is not a candidate.
  QPushButton* rowOf(const QString& tableId) const;
  const std::optional<QString>& picked() const { return picked_; }

 private:
  std::vector<std::pair<QString, QPushButton*>> rows_;
  std::optional<QString> picked_;
};

Task<std::optional<QString>> pickTable(QPointer<QWidget> parent, CurrencyFormatter formatter, QString title,
                                       std::vector<TableOverview> candidates, QString emptyText);

}  // namespace morvado
