// The confirmation of a product found on Open Food Facts: the cashier checks
// the name, sets the shop's price, picks the category and whether stock is
// counted. Bad input shows a message and keeps the dialog open.
//
//   std::optional<OffImportResult> confirmed =
//       co_await showOffProductImportDialog(screen, container, scannedCategoryId, product);
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/providers/provider_container.h"
#include "features/hardware/data/barcode_scan_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <variant>

namespace morvado {

class OffProductImportDialog : public QDialog {
 public:
  static constexpr int kMaxWidth = 480;
  static constexpr int kMaxNameLength = 100;

  OffProductImportDialog(ProviderContainer& container, std::int64_t defaultCategoryId, OffProduct product,
                         QWidget* parent = nullptr);

  // The result, or the message to show; the price is tested first, then the category, then the name.
  static std::variant<OffImportResult, QString> confirmInput(const QString& nameText, const QString& priceText,
                                                             std::optional<std::int64_t> categoryId,
                                                             bool unlimitedStock);

  std::optional<OffImportResult> result() const { return result_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* priceField() const { return price_; }
  QComboBox* categoryBox() const { return category_; }
  QCheckBox* unlimitedSwitch() const { return unlimited_; }
  QLabel* messageLabel() const { return message_; }
  void confirm();

 private:
  void fillCategories(const std::vector<Category>& categories);
  void loadPicture(ProviderContainer& container, const QString& url);

  std::optional<std::int64_t> selectedCategory_;
  // The category list has shown the selected category: one missing from it later was deleted. Until then the
  // default (which the caller has just made) may still be on its way to the list.
  bool categoryShown_ = false;
  QLineEdit* name_ = nullptr;
  QLineEdit* price_ = nullptr;
  QComboBox* category_ = nullptr;
  QCheckBox* unlimited_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* message_ = nullptr;
  std::optional<OffImportResult> result_;
};

// None when the dialog is closed or cancelled, or its screen goes first.
Task<std::optional<OffImportResult>> showOffProductImportDialog(QPointer<QWidget> screen, ProviderContainer& container,
                                                                std::int64_t defaultCategoryId, OffProduct product);

}  // namespace morvado
