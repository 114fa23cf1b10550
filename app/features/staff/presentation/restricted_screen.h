// Where a person who may not manage lands instead of an owner's screen: what
// was refused, who is signed in, and the ways on (sign in as someone else, back
// to billing, the printer settings, which stay open to everyone).
#pragma once

#include "core/providers/provider_container.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace morvado {

class RestrictedScreen : public QWidget {
  Q_OBJECT

 public:
  RestrictedScreen(ProviderContainer& container, QString blockedPath, QWidget* parent = nullptr);

  const QString& blockedPath() const { return blockedPath_; }
  QString titleText() const;
  QString hintText() const;
  QPushButton* lockButton() const { return lock_; }
  QPushButton* billingButton() const { return billing_; }
  QPushButton* printerButton() const { return printer_; }

 private:
  void refresh();

  ProviderContainer& container_;
  QString blockedPath_;
  QLabel* title_;
  QLabel* hint_;
  QPushButton* lock_;
  QPushButton* billing_;
  QPushButton* printer_;
};

}  // namespace morvado
