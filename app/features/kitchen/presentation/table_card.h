// One table on the floor: its stage by colour and pill, its name, seats and
// merge links, and with an order the running total, how long it has run, its
// open KOTs, a reserved bill number and what the kitchen has not been sent.
// A click is a tap; a right click, or a press held half a second, a long press.
#pragma once

#include "core/utils/clock.h"
#include "core/utils/currency.h"
#include "core/utils/subscription.h"
#include "features/kitchen/data/table_overview.h"

#include <QFrame>

#include <memory>

class QLabel;

namespace morvado {

class ElidedLabel;

struct TableCardLook {
  bool dark = false;
  bool kotEnabled = false;
  CurrencyFormatter money{};
  QDateTime now{};
};

class TableCard : public QFrame {
  Q_OBJECT

 public:
  TableCard(TableOverview overview, const TableCardLook& look, std::shared_ptr<Clock> clock,
            QWidget* parent = nullptr);

  const TableOverview& overview() const { return overview_; }
  // The texts shown, top to bottom, for tests and the label check.
  QStringList shownTexts() const;

 signals:
  void tapped();
  void longPressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TableOverview overview_;
  std::shared_ptr<Clock> clock_;
  Subscription hold_;
  bool held_ = false;
};

}  // namespace morvado
