// "Receipt layout": the receipt options and column titles of the shop profile,
// beside the live receipt preview (above it when the section is narrow).
// Each switch and title saves the profile with that one field changed. The tax
// column needs 80 mm paper or wider: on narrower paper it shows off and is locked.
#pragma once

#include "core/providers/provider_container.h"
#include "features/settings/data/shop_profile.h"

#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include <map>

namespace morvado {

class ReceiptColumnNameField;
class ReceiptLayoutPreview;
class SwitchTile;

class ReceiptLayoutSection : public QWidget {
  Q_OBJECT

 public:
  explicit ReceiptLayoutSection(ProviderContainer& container, QWidget* parent = nullptr);

  ReceiptColumnNameField* columnField(const QString& label) const;
  SwitchTile* switchTile(const QString& title) const;
  // True while the preview stands to the right of the controls.
  bool previewBeside() const { return arrangement_->direction() == QBoxLayout::RightToLeft; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  using Change = ShopProfile::Changes (*)(bool on);
  using TitleChange = ShopProfile::Changes (*)(const QString& title);

  SwitchTile* addSwitch(const QString& title, const QString& subtitle, Change change);
  ReceiptColumnNameField* addColumnField(const QString& label, TitleChange change);
  void save(const ShopProfile::Changes& changes);
  void refresh();
  void arrangeFor(int width);

  ProviderContainer& container_;
  std::map<QString, SwitchTile*> switches_;
  std::map<QString, ReceiptColumnNameField*> fields_;
  QWidget* itemCountLabelRow_ = nullptr;
  QBoxLayout* arrangement_;
  ReceiptLayoutPreview* preview_;
};

}  // namespace morvado
