// "New Customer" / "Edit Customer": name and phone required; with GST invoicing
// on, a GSTIN that must be valid and the state of supply, which a valid GSTIN
// fills in. A successful save closes the page; a failed one keeps every entry.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvado {

class CircularProgressIndicator;

class CustomerFormScreen : public QWidget {
  Q_OBJECT

 public:
  // `closeSaved` runs once the customer was written.
  CustomerFormScreen(ProviderContainer& container, std::optional<Customer> customer, std::function<void()> closeSaved,
                     QWidget* parent = nullptr);

  QString titleText() const;
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* emailField() const { return email_; }
  QPlainTextEdit* addressField() const { return address_; }
  QLineEdit* gstinField() const { return gstin_; }        // hidden while GST invoicing is off
  QComboBox* stateChoice() const { return state_; }       // the same
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* saveButton() const { return save_; }
  QString nameError() const;
  QString phoneError() const;
  QString gstinError() const;

 private:
  void followGstin(const QString& text);
  bool check();
  static Task<void> save(QPointer<CustomerFormScreen> self);

  ProviderContainer& container_;
  std::optional<Customer> customer_;
  std::function<void()> closeSaved_;
  std::optional<QString> stateCode_;
  QLabel* title_;
  QLineEdit* name_;
  QLabel* nameError_;
  QLineEdit* phone_;
  QLabel* phoneError_;
  QLineEdit* email_;
  QPlainTextEdit* address_;
  QWidget* gstPart_;
  QLineEdit* gstin_;
  QLabel* gstinError_;
  QComboBox* state_;
  QPlainTextEdit* notes_;
  QPushButton* save_;
  CircularProgressIndicator* saving_;
};

}  // namespace morvado
