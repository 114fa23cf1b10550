// The supplier form (add or edit) and the payment form of a supplier, each a
// window-modal dialog awaited by the screen that opens it.
//
//   std::optional<std::int64_t> id = co_await showSupplierEditDialog(this, &container_, std::nullopt);
//   co_await showSupplierPaymentDialog(this, &container_, supplier, balance, orderId);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider_container.h"
#include "core/widgets/form_dialog.h"
#include "domain/money.h"

#include <QDateTime>
#include <QPointer>

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace morvado {

// "dd MMM yyyy", the dates of payments and purchase orders.
QString poDateText(const QDateTime& date);
// An amount typed in a purchase screen: none unless it is a number of at most two decimals.
std::optional<Money> typedAmount(const QString& text);

class SupplierEditDialog : public FormDialog {
  Q_OBJECT

 public:
  SupplierEditDialog(ProviderContainer& container, std::optional<Supplier> supplier, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* contactField() const { return contact_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* gstinField() const { return gstin_; }
  QLineEdit* addressField() const { return address_; }
  QLineEdit* openingBalanceField() const { return openingBalance_; }
  QLineEdit* notesField() const { return notes_; }
  QPushButton* saveButton() const { return save_; }
  std::optional<std::int64_t> savedId() const { return savedId_; }

 private:
  static Task<void> save(QPointer<SupplierEditDialog> self);

  ProviderContainer& container_;
  std::optional<Supplier> supplier_;
  QLineEdit* name_;
  QLineEdit* contact_;
  QLineEdit* phone_;
  QLineEdit* email_;
  QLineEdit* gstin_;
  QLineEdit* address_;
  QLineEdit* openingBalance_;
  QLineEdit* notes_;
  QPushButton* save_;
  std::optional<std::int64_t> savedId_;
};

class SupplierPaymentDialog : public FormDialog {
  Q_OBJECT

 public:
  SupplierPaymentDialog(ProviderContainer& container, Supplier supplier, std::optional<Money> proposed,
                        std::optional<std::int64_t> purchaseOrderId, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QComboBox* modeChoice() const { return mode_; }
  QPushButton* dateButton() const { return dateButton_; }
  QLineEdit* noteField() const { return note_; }
  QPushButton* saveButton() const { return save_; }

 private:
  static Task<void> save(QPointer<SupplierPaymentDialog> self);
  static Task<void> chooseDate(QPointer<SupplierPaymentDialog> self);

  ProviderContainer& container_;
  Supplier supplier_;
  std::optional<std::int64_t> purchaseOrderId_;
  QDateTime paidAt_;
  QLineEdit* amount_;
  QComboBox* mode_;
  QPushButton* dateButton_;
  QLineEdit* note_;
  QPushButton* save_;
};

// The saved supplier's id, or none when cancelled.
Task<std::optional<std::int64_t>> showSupplierEditDialog(QPointer<QWidget> parent, ProviderContainer* container,
                                                         std::optional<Supplier> supplier);
// Says "Payment to … recorded" once a payment was saved.
Task<void> showSupplierPaymentDialog(QPointer<QWidget> parent, ProviderContainer* container, Supplier supplier,
                                     std::optional<Money> proposed, std::optional<std::int64_t> purchaseOrderId);

}  // namespace morvado
