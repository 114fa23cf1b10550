// "Shop Profile": the shop's name, address, contacts, tax id, country, UPI id
// and the catalogue's tax and stock switches. The form is filled once, from
// the stored profile: opened before that is read, it waits for it and cannot
// save until then, so the initial profile's empty fields never overwrite the
// shop's. Saving for India makes sure "UPI" is among the payment methods.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/settings/data/shop_profile.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvado {

class ShopProfileScreen : public QWidget {
  Q_OBJECT

 public:
  static inline const QStringList kCountries = {QStringLiteral("India"), QStringLiteral("US"), QStringLiteral("UK"),
                                               QStringLiteral("Brazil"), QStringLiteral("Indonesia")};

  explicit ShopProfileScreen(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* addressField() const { return address_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* taxIdField() const { return taxId_; }
  QLineEdit* upiField() const { return upi_; }
  QComboBox* countryBox() const { return country_; }
  QCheckBox* taxSwitch() const { return tax_; }
  QCheckBox* stockSwitch() const { return stock_; }
  QPushButton* saveButton() const { return save_; }
  QString gstinLine() const;
  bool isReady() const { return ready_; }

 private:
  static Task<void> fillWhenLoaded(QPointer<ShopProfileScreen> self, ProviderContainer* container);
  static Task<void> saveProfile(QPointer<ShopProfileScreen> self, ProviderContainer* container);

  void fill(const ShopProfile& profile);
  ShopProfile::Changes edits() const;
  void updateCountryRows();
  void updateGstinLine();

  ProviderContainer& container_;
  QLineEdit* name_;
  QPlainTextEdit* address_;
  QLineEdit* phone_;
  QLineEdit* email_;
  QLineEdit* taxId_;
  QLabel* gstin_;
  QComboBox* country_;
  QWidget* upiRow_;
  QLineEdit* upi_;
  QCheckBox* tax_;
  QCheckBox* stock_;
  QPushButton* save_;
  bool ready_ = false;
  bool saving_ = false;
};

}  // namespace morvado
