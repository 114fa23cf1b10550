// The History tab: the newest stock movements of every item, of one kind or
// of all, each with its item's name, as tiles of one list view.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "features/inventory/data/stock_screen_queries.h"
#endif

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QListView;

namespace morvado {

class MovementHistoryView;

class StockHistoryTab : public QWidget {
  Q_OBJECT

 public:
  explicit StockHistoryTab(ProviderContainer& container, QWidget* parent = nullptr);

  QComboBox* kindBox() const { return kind_; }
  QListView* list() const;
  // "No stock changes recorded yet.", shown in place of the list when it is empty.
  QLabel* emptyLabel() const;
  // The movements listed, newest first.
  const std::vector<MovementRow>& rows() const { return rows_; }

 private:
  void watchKind();
  void showRows();

  ProviderContainer& container_;
  std::vector<MovementRow> rows_;
  QComboBox* kind_;
  MovementHistoryView* body_;
  Subscription movements_;
};

}  // namespace morvado
