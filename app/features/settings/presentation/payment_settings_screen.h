// "Payment Settings": the payment methods offered at checkout. Methods are
// added as typed (trimmed); Cash, in any letter case, is never removed here.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class PaymentSettingsScreen : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kCashProtected = QStringLiteral("Cannot remove default payment method");

  explicit PaymentSettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* methodField() const { return field_; }
  QPushButton* addButton() const { return add_; }
  QStringList methodsShown() const;
  QPushButton* deleteButton(const QString& method) const;
  QString listText() const;  // the progress or error shown instead of the list

 private:
  void addTyped();
  void remove(const QString& method);
  void refresh();

  ProviderContainer& container_;
  QLineEdit* field_;
  QPushButton* add_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
};

}  // namespace morvado
