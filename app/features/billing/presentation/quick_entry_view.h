// The register's quick entry mode: a code (or item number, name fragment or
// barcode) and Enter, then a quantity and Enter. A catalogue list with its
// own search sits above the entry field, so an item can also be tapped.
//
//   auto* quick = new QuickEntryView(container, importPrompt, parent);
//
// Codes go through the controller without the add flow's questions; tapped
// items go through the add flow (add-ons, presets, the quantity dialog).
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#include "features/billing/data/add_item_prompts.h"
#include "features/hardware/data/barcode_scan_service.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace morvado {

class QuickEntryItemModel;
class MaterialIcon;
class ScanBurstWatch;

class QuickEntryView : public QWidget {
  Q_OBJECT

 public:
  enum class Step { waitingForCode, waitingForQty };

  // `importPrompt` confirms a product found online for an unknown barcode.
  QuickEntryView(ProviderContainer& container, OffImportPrompt importPrompt, QWidget* parent = nullptr);
  ~QuickEntryView() override;

  QLineEdit* entryField() const { return entry_; }
  QLineEdit* searchField() const { return search_; }
  QListView* itemList() const { return list_; }
  QPushButton* tryAnotherCodeButton() const { return tryAnother_; }
  Step step() const { return step_; }
  const std::optional<Item>& pendingItem() const { return pending_; }
  const std::optional<Item>& previewItem() const { return preview_; }
  const std::optional<QString>& notFoundCode() const { return notFound_; }
  QString feedbackText() const;
  bool feedbackSuccess() const { return feedbackSuccess_; }
  // What the main panel shows: "list", "busy", "noMatch", "found" or "notFound".
  QString shownPanel() const;
  // The hint of the found-item panel.
  QString foundHint() const;
  // Taps the row of the list, as the cashier does.
  void tapListRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static Task<void> loadItems(QPointer<QuickEntryView> self, ProviderContainer* container);
  static Task<void> submitCode(QPointer<QuickEntryView> self, ProviderContainer* container, QString code);
  static Task<void> addFromList(QPointer<QuickEntryView> self, std::shared_ptr<AddItemPrompts> prompts,
                                ProviderContainer* container, Item item);

  void buildSearchBar();
  void buildMainPanel();
  void buildEntryArea();
  void onSearchChanged(const QString& text);
  void onCodeChanged(const QString& text);
  void onSubmit();
  void submitQuantity(const QString& typed);
  void takeLookUpResult(const QString& code, std::optional<Item> item);
  void cancelEntry();
  void clearEntryAfterCartEmptied();
  void showFeedback(const QString& text, bool success);
  void emptyAndFocusEntry();
  void refreshList();
  void refresh();
  QString priceText(const Item& item) const;

  ProviderContainer& container_;
  OffImportPrompt importPrompt_;
  std::shared_ptr<AddItemPrompts> addPrompts_;
  Step step_ = Step::waitingForCode;
  std::vector<Item> loaded_;
  QString query_;
  std::optional<Item> preview_;
  std::optional<Item> pending_;
  std::optional<QString> notFound_;
  std::optional<QString> feedback_;
  bool feedbackSuccess_ = false;
  bool cartHadLines_ = false;

  QLineEdit* search_ = nullptr;
  QStackedWidget* panel_ = nullptr;
  QWidget* busyPage_ = nullptr;
  QLabel* noMatch_ = nullptr;
  QListView* list_ = nullptr;
  QuickEntryItemModel* model_ = nullptr;
  QWidget* foundPage_ = nullptr;
  QLabel* foundName_ = nullptr;
  QLabel* foundCode_ = nullptr;
  QLabel* foundPrice_ = nullptr;
  QLabel* foundHint_ = nullptr;
  QWidget* notFoundPage_ = nullptr;
  QLabel* notFoundCodeLabel_ = nullptr;
  QPushButton* tryAnother_ = nullptr;
  QLabel* codePill_ = nullptr;
  QLabel* qtyPill_ = nullptr;
  QLabel* pendingChip_ = nullptr;
  QWidget* inputBox_ = nullptr;
  MaterialIcon* inputIcon_ = nullptr;
  QLineEdit* entry_ = nullptr;
  ScanBurstWatch* burst_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QWidget* feedbackLine_ = nullptr;
  MaterialIcon* feedbackIcon_ = nullptr;
  QLabel* feedbackLabel_ = nullptr;
  std::vector<Subscription> feedbackTimers_;
  Subscription cart_;
  Subscription prices_;
};

}  // namespace morvado
