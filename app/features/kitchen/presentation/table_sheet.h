// The floor's details of one table: its name, stage and total, how long it has
// run, every action its order allows (open, KOT, bill, pay, shift, merge or
// separate, cancel), the order's lines, its open kitchen tickets and what the
// kitchen has not been sent. It follows the overviews while it is open and
// shows an empty space once the table is gone.
//
//   auto* sheet = new TableSheet(container, tableId, {.open = open, .settle = settle}, this);
#pragma once

#include "core/providers/provider_container.h"
#include "features/kitchen/data/table_overview.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace morvado {

struct TableSheetActions {
  // Both run after the sheet asked to be closed.
  std::function<void(const TableOverview&)> open;
  std::function<void(const TableOverview&)> settle;
};

class TableSheet : public QWidget {
  Q_OBJECT

 public:
  TableSheet(ProviderContainer& container, QString tableId, TableSheetActions actions, QWidget* parent = nullptr);

  // The action button with that label; none while it is not offered.
  QPushButton* action(const QString& label) const;
  QStringList actionLabels() const;
  // Every text the sheet shows, top to bottom.
  QStringList shownTexts() const;

 signals:
  void closeRequested();

 private:
  void rebuild();
  void addActions(QVBoxLayout* column, const TableOverview& overview, const std::vector<TableOverview>& overviews);
  void addOrder(QVBoxLayout* column, const TableOverview& overview);
  void addTickets(QVBoxLayout* column, const TableOverview& overview);

  ProviderContainer& container_;
  QString tableId_;
  TableSheetActions actions_;
  QWidget* content_ = nullptr;
};

}  // namespace morvado
