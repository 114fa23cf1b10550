// One value shown large on the devices screen (the register's address, the
// pairing code): a small label, the value in bold tabular digits that can be
// selected, a copy button, and an optional line below.
#pragma once

#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace morvado {

class WaiterBigValue : public QWidget {
  Q_OBJECT

 public:
  // `spaced` sets the letters apart (the pairing code).
  WaiterBigValue(const QString& label, bool spaced, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const { return value_->text(); }
  // Hidden when empty.
  void setNote(const QString& note);
  QString note() const { return note_->text(); }
  QToolButton* copyButton() const { return copy_; }

 private:
  QLabel* value_;
  QLabel* note_;
  QToolButton* copy_;
};

}  // namespace morvado
