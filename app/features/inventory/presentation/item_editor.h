// The item editor: creates a catalogue item or changes one (name, code,
// category, sell unit, prices, stock, tax, discounts, picture, price presets;
// add-ons in their own dialog). The save reads the form, stores a new picture,
// writes the item in one transaction (see item_save.h), then its wholesale
// price, and closes. A second press while a save runs does nothing.
//
// Pictures: a picked file is stored only at the save; a suggestion is
// installed into the picture store at the tap. A file the dialog stored that
// the item does not end up with (a failed save, a cancel, another choice) is
// removed again; the item's old picture goes once the save has replaced it.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/inventory/data/item_image_suggestion.h"
#include "features/inventory/data/item_save.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <optional>
#include <vector>

namespace morvado {

class ItemImageSuggestionStrip;
class ItemThumbnail;
class PricePresetDraft;
class PricePresetEditor;
class SellUnitField;

// What the editor starts from besides the item: read before it is shown.
struct ItemEditorStart {
  std::optional<Item> item;
  std::optional<double> wholesalePrice;
  std::vector<PricePresetPair> presets;
};

class ItemEditor : public QDialog {
 public:
  ItemEditor(ProviderContainer& container, ItemEditorStart start, QWidget* parent = nullptr);
  ~ItemEditor() override;

  QLineEdit* nameField() const { return name_; }
  QLineEdit* codeField() const { return code_; }
  QComboBox* categoryBox() const { return category_; }
  QLineEdit* priceField() const { return price_; }
  QLineEdit* wholesaleField() const { return wholesale_; }
  QLineEdit* stockField() const { return stock_; }
  QCheckBox* unlimitedSwitch() const { return unlimited_; }
  QLineEdit* taxField() const { return tax_; }
  QLineEdit* hsnField() const { return hsn_; }
  PricePresetEditor* presetEditor() const { return presetEditor_; }
  SellUnitField* sellUnitField() const { return sellUnit_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* removePictureButton() const { return removePicture_; }
  QPushButton* bestMatchButton() const { return bestMatch_; }
  ItemImageSuggestionStrip* suggestionStrip() const { return strip_; }
  ItemThumbnail* picturePreview() const { return preview_; }
  bool isSaving() const { return saving_; }
  const std::optional<QString>& picture() const { return picture_; }
  // As the file dialog's choice would: stored at the save.
  void usePictureFile(const QString& path);
  // Installs the suggestion into the picture store; it becomes the picture once stored.
  void pickSuggestion(const ItemImageSuggestion& suggestion);

  ItemForm form() const;
  void save();

 protected:
  // Enter in a field does what that field does (a price preset's price adds it) and no more:
  // the product is saved only by its button.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Its whole size where the window under it has the room, else as much as the window has, over its middle.
  void fitIntoWindow();
  // What the save needs to know of the picture besides the form's path.
  struct PictureChoice {
    bool alreadyStored = false;  // installed by this dialog: no second copy
    bool removedByUser = false;  // no best match is looked for
    std::optional<QString> categoryName;
  };
  static Task<void> runSave(QPointer<ItemEditor> self, ProviderContainer* container, std::optional<Item> original,
                            ItemForm form, std::vector<PricePresetPair> presets, PictureChoice choice);
  static Task<void> installSuggestion(QPointer<ItemEditor> self, ProviderContainer* container,
                                      ItemImageSuggestion suggestion, QString pictureKey);
  static Task<void> useBestMatch(QPointer<ItemEditor> self, ProviderContainer* container, QString name,
                                 std::optional<QString> categoryName, QString pictureKey);
  static Task<void> lookUpSuggestions(QPointer<ItemEditor> self, ProviderContainer* container, int generation,
                                      QString name, std::optional<QString> categoryName);
  static Task<void> choosePicture(QPointer<ItemEditor> self);
  static Task<void> lookUpHsn(QPointer<ItemEditor> self);
  void chooseCategories(const std::vector<Category>& categories);
  void refreshUnitLabels();
  void refreshPicture();
  void refreshSuggestions();
  void showSuggestions(std::vector<ItemImageSuggestion> suggestions);
  void adoptStoredPicture(const QString& path, const QString& selectionKey);
  std::optional<QString> categoryName() const;
  QString pictureKey() const;

  ProviderContainer& container_;
  std::optional<Item> original_;
  std::shared_ptr<PricePresetDraft> draft_;
  std::optional<QString> picture_;
  bool pictureStored_ = false;
  bool pictureRemoved_ = false;
  std::optional<QString> selectedSuggestion_;
  std::vector<ItemImageSuggestion> suggestions_;
  int suggestionsGeneration_ = 0;
  std::vector<QString> installed_;       // files this dialog put into the picture store
  std::optional<QString> savedPicture_;  // the picture the item was saved with
  bool saving_ = false;
  QLineEdit* name_;
  QLineEdit* code_;
  QComboBox* category_;
  SellUnitField* sellUnit_;
  QCheckBox* unlimited_;
  QLabel* priceLabel_;
  QLabel* wholesaleLabel_;
  QLabel* stockLabel_;
  QLabel* costLabel_;
  QLabel* lowStockLabel_;
  QLineEdit* price_;
  QLineEdit* wholesale_;
  QLineEdit* stock_;
  QLineEdit* cost_;
  QLineEdit* lowStock_;
  QLabel* presetHeading_;
  PricePresetEditor* presetEditor_;
  QLineEdit* tax_;
  QLineEdit* hsn_;
  QCheckBox* includesTax_;
  QLineEdit* discountPercent_;
  QLineEdit* discountAmount_;
  QLabel* uploadHint_;
  ItemThumbnail* preview_;
  QPushButton* bestMatch_;
  ItemImageSuggestionStrip* strip_;
  QPushButton* removePicture_;
  QPushButton* saveButton_;
  Subscription categoriesWatch_;
};

// Reads the wholesale price and presets, then shows the editor until it closes.
Task<void> showItemEditor(QPointer<QWidget> parent, ProviderContainer* container, std::optional<Item> item);

}  // namespace morvado
