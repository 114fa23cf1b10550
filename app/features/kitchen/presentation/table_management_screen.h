// "/table-management": the shop's dining tables, to add, rename, give seats
// and delete. Each card shows the table's stage, seats and merge link; a table
// with a running or billed order is not deleted.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace morvado {

struct DiningTable;

class TableManagementScreen : public QWidget {
  Q_OBJECT

 public:
  // `back` leaves the screen (the route's pop), also through "Back to settings".
  TableManagementScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

  QPushButton* addButton() const { return add_; }
  QPushButton* backToSettingsButton() const { return backToSettings_; }
  // The card of a table and its menu ("Edit (no. / seats)", "Delete"), by id.
  QWidget* cardOf(const QString& tableId) const;
  QMenu* menuOf(const QString& tableId);
  QStringList cardTexts(const QString& tableId) const;
  QString emptyText() const;

  // What the card's menu entries run.
  void editTable(const QString& tableId);
  void deleteTable(const QString& tableId);

 private:
  void refresh();
  static Task<void> askForTable(QPointer<TableManagementScreen> screen, ProviderContainer* container,
                                std::optional<DiningTable> table);

  ProviderContainer& container_;
  QStackedWidget* body_;
  QPushButton* add_;
  QPushButton* backToSettings_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* cards_;
  QLabel* empty_;
};

}  // namespace morvado
