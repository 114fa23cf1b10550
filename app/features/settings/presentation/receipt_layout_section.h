// "Receipt layout": the receipt options and column titles of the shop profile.
// Each switch and title saves the profile with that one field changed. The tax
// column needs 80 mm paper or wider: on narrower paper it shows off and is locked.
#pragma once

#include "core/providers/provider_container.h"
#include "features/settings/data/shop_profile.h"

#include <QString>
#include <QWidget>

#include <map>

namespace morvado {

class ReceiptColumnNameField;
class SwitchTile;

class ReceiptLayoutSection : public QWidget {
  Q_OBJECT

 public:
  explicit ReceiptLayoutSection(ProviderContainer& container, QWidget* parent = nullptr);

  ReceiptColumnNameField* columnField(const QString& label) const;
  SwitchTile* switchTile(const QString& title) const;

 private:
  using Change = ShopProfile::Changes (*)(bool on);
  using TitleChange = ShopProfile::Changes (*)(const QString& title);

  SwitchTile* addSwitch(const QString& title, const QString& subtitle, Change change);
  ReceiptColumnNameField* addColumnField(const QString& label, TitleChange change);
  void save(const ShopProfile::Changes& changes);
  void refresh();

  ProviderContainer& container_;
  std::map<QString, SwitchTile*> switches_;
  std::map<QString, ReceiptColumnNameField*> fields_;
  QWidget* itemCountLabelRow_ = nullptr;
};

}  // namespace morvado
