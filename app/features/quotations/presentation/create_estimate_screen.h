// "New estimate": products picked from the catalogue or typed as custom lines,
// priced as on a bill with tax on top, with a title, an optional customer and
// an optional last day; Save stores it and closes the screen.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "features/quotations/data/estimate_draft.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class CreateEstimateScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShownProducts = 80;

  // `close(saved)` leaves the screen: true after a save.
  CreateEstimateScreen(ProviderContainer& container, bool fromCart, std::function<void(bool)> close,
                       QWidget* parent = nullptr);

  bool fromCart() const { return fromCart_; }
  QLineEdit* titleField() const { return title_; }
  QLineEdit* searchField() const { return search_; }
  QLineEdit* customerNameField() const { return customerName_; }  // hidden with the customer module off
  QLineEdit* customerPhoneField() const { return customerPhone_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* customButton() const { return custom_; }
  QPushButton* validUntilButton() const { return validUntil_; }
  QPushButton* clearValidUntilButton() const { return clearValidUntil_; }
  void setValidUntil(std::optional<QDate> day);
  // The products shown, "name | price", and a tap on one.
  QStringList productTexts() const { return productTexts_; }
  std::vector<QPushButton*> productRows() const { return productRows_; }
  QString productsNote() const;
  // "name | unit price | quantity | total" per draft line.
  QStringList lineTexts() const { return lineTexts_; }
  std::vector<QPushButton*> minusButtons() const { return minus_; }
  std::vector<QPushButton*> plusButtons() const { return plus_; }
  // "Subtotal ₹…", "Discount ₹…" when any, "Tax ₹…", "Total ₹…".
  QStringList summaryTexts() const { return summaryTexts_; }
  const EstimateDraft& draft() const { return draft_; }
  // Reads the active catalogue again (once after the first frame, by itself).
  static Task<void> loadItems(QPointer<CreateEstimateScreen> self);

 private:
  void showProducts();
  void showDraft();
  static Task<void> addCustomLine(QPointer<CreateEstimateScreen> self);
  static Task<void> pickValidUntil(QPointer<CreateEstimateScreen> self);
  static Task<void> save(QPointer<CreateEstimateScreen> self);

  ProviderContainer& container_;
  bool fromCart_;
  std::function<void(bool)> close_;
  EstimateDraft draft_;
  std::vector<Item> catalogue_;
  std::optional<QDate> validUntilDay_;
  bool saving_ = false;
  QLineEdit* title_;
  QLineEdit* search_;
  QLineEdit* customerName_;
  QLineEdit* customerPhone_;
  QWidget* customerPart_;
  QPushButton* save_;
  QPushButton* custom_;
  QPushButton* validUntil_;
  QPushButton* clearValidUntil_;
  QVBoxLayout* products_;
  QLabel* productsNote_;
  QVBoxLayout* lines_;
  QLabel* noLines_;
  QVBoxLayout* summary_;
  QStringList productTexts_;
  std::vector<QPushButton*> productRows_;
  QStringList lineTexts_;
  std::vector<QPushButton*> minus_;
  std::vector<QPushButton*> plus_;
  QStringList summaryTexts_;
};

}  // namespace morvado
