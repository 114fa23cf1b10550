// One ticket on the kitchen display: its table and number on a band in the
// ticket's colour (purple when it tells the kitchen to stop or take something
// off), when it came and how long it has waited (red once late), its lines,
// and the button that moves it to its next kitchen stage.
#pragma once

#include "features/kitchen/data/kitchen_ticket.h"

#include <QDateTime>
#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace morvado {

class KitchenTicketCard : public QFrame {
  Q_OBJECT

 public:
  // `advance` moves the ticket to its next stage, `served` straight to served.
  KitchenTicketCard(KitchenTicket ticket, bool dark, const QDateTime& now, std::function<void()> advance,
                    std::function<void()> served, QWidget* parent = nullptr);

  const KitchenTicket& ticket() const { return ticket_; }
  QPushButton* advanceButton() const { return advance_; }
  QToolButton* servedButton() const { return served_; }  // none on a cancelled or ready ticket
  QString metaText() const;
  bool showsLate() const { return late_; }

 private:
  KitchenTicket ticket_;
  QLabel* meta_;
  QPushButton* advance_;
  QToolButton* served_ = nullptr;
  bool late_ = false;
};

}  // namespace morvado
