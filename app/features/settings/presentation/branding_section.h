// "Business Branding": the logo, name, tax id, address and receipt footer of
// the shop profile. A field saves when it loses focus; every save anywhere
// fills the fields again from the profile.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/settings/data/shop_profile.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvado {

class BrandingSection : public QWidget {
  Q_OBJECT

 public:
  explicit BrandingSection(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* taxIdField() const { return taxId_; }
  QPlainTextEdit* addressField() const { return address_; }
  QLineEdit* footer1Field() const { return footer1_; }
  QLineEdit* footer2Field() const { return footer2_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static Task<void> pickLogo(QPointer<BrandingSection> self, ProviderContainer* container);
  void saveFields();
  void fillFrom(const ShopProfile& profile);
  void showLogo(const std::optional<QString>& path);

  ProviderContainer& container_;
  QPushButton* logo_;
  QLineEdit* name_;
  QLineEdit* taxId_;
  QPlainTextEdit* address_;
  QLineEdit* footer1_;
  QLineEdit* footer2_;
};

// Where a picked logo is copied: "<documents>/branding/logo_<ms><.ext as picked>".
QString logoCopyPath(const QString& documentsDir, const QString& picked, qint64 nowMillis);

}  // namespace morvado
