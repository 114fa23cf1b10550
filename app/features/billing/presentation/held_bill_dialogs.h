// Parking the register's cart and taking a parked bill back: the hold dialog
// asks for a label ("Bill #3" when two are held), the recall dialog lists the
// parked bills as they change. Both go through the billing controller, so a
// failed write leaves the cart and the held bills as they were.
//
//   showHoldBillDialog(this, container);     // register_dialogs.h
//   showRecallBillDialog(this, container);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/billing/data/held_cart.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <vector>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace morvado {

// "just now", "5m ago", "2h ago", "1d ago": whole units, rounded down.
QString heldAgeText(const QDateTime& heldAt, const QDateTime& now);

// "Bill #" and one more than the bills parked now.
QString defaultHoldLabel(ProviderContainer& container);

class HoldBillDialog : public QDialog {
  Q_OBJECT

 public:
  HoldBillDialog(ProviderContainer& container, QString label, int lineCount, QWidget* host);

  void hold();
  QLineEdit* labelField() const { return label_; }

 private:
  static Task<void> holdSteps(QPointer<HoldBillDialog> self, QPointer<QWidget> host, ProviderContainer* container,
                              QString label);

  ProviderContainer& container_;
  QPointer<QWidget> host_;
  QLineEdit* label_;
  QPushButton* hold_;
  bool holding_ = false;
};

class RecallBillDialog : public QDialog {
  Q_OBJECT

 public:
  RecallBillDialog(ProviderContainer& container, QWidget* host);

  void recall(const HeldCart& held);
  void discard(std::int64_t heldId);
  // The parked bills as the list shows them now.
  const std::vector<HeldCart>& shown() const { return shown_; }

 private:
  static Task<void> recallSteps(QPointer<RecallBillDialog> self, QPointer<QWidget> host,
                                ProviderContainer* container, HeldCart held);
  static Task<void> discardSteps(ProviderContainer* container, std::int64_t heldId);
  void showHeld(std::vector<HeldCart> held);

  ProviderContainer& container_;
  QPointer<QWidget> host_;
  QStackedWidget* content_;
  QWidget* list_ = nullptr;
  std::vector<HeldCart> shown_;
  bool recalling_ = false;
  Subscription held_;
};

}  // namespace morvado
