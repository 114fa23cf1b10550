// The full-window PIN pad of the lock gate: six dots, a number pad, and
// "Clock in / out", which records attendance without signing anyone in. It
// takes the keyboard while shown: digits, Backspace and Enter count on key-down
// (held-down repeats do nothing), every other key stops here.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace morvado {

class StaffPinPad : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxDigits = 6;

  explicit StaffPinPad(ProviderContainer& container, QWidget* parent = nullptr);

  void pressDigit(int digit);
  void pressBackspace();
  void submit();
  void clockInOut();

  const QString& digits() const { return digits_; }
  int filledDots() const;
  // The error, else the info message, else empty.
  QString messageText() const;
  bool showsError() const { return error_.has_value(); }
  bool busy() const { return busy_; }
  QPushButton* digitKey(int digit) const { return digitKeys_[digit]; }
  QPushButton* submitKey() const { return submit_; }
  QPushButton* clockButton() const { return clock_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setBusy(bool busy);
  void refresh();
  static Task<void> verify(QPointer<StaffPinPad> self, ProviderContainer* container, QString pin);
  static Task<void> clock(QPointer<StaffPinPad> self, ProviderContainer* container, QString pin);

  ProviderContainer& container_;
  QString digits_;
  std::optional<QString> error_;
  std::optional<QString> info_;
  bool busy_ = false;
  QLabel* dots_[kMaxDigits] = {};
  QLabel* message_;
  QPushButton* digitKeys_[10] = {};
  QPushButton* backspace_;
  QPushButton* submit_;
  QPushButton* clock_;
};

}  // namespace morvado
