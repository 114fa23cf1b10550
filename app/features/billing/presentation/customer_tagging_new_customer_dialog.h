// The short form the customer sheet opens to add a customer: a name and a
// phone, saved through CustomerRepository. The customer is not tagged by it.
//
//   if (co_await addCustomerFromSheet(sheet, container)) reload();
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/providers/provider_container.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class NewCustomerDialog : public QDialog {
  Q_OBJECT

 public:
  NewCustomerDialog(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  QPushButton* saveButton() const { return save_; }
  QString errorText() const;

 private:
  static Task<void> save(QPointer<NewCustomerDialog> self, ProviderContainer* container, QString name, QString phone);

  ProviderContainer& container_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLabel* error_;
  QPushButton* save_;
};

// True when a customer was saved.
Task<bool> addCustomerFromSheet(QPointer<QWidget> sheet, ProviderContainer* container);

}  // namespace morvado
