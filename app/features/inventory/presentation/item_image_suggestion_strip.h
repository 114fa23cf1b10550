// The row of suggested pictures in the item editor: a title, a hint and one
// tile per suggestion in a row that scrolls sideways. A tap calls onPick; the
// strip never changes the list or the selection itself, it follows the
// selected key its owner passes. With no suggestions it is hidden and takes
// no space.
//
//   auto* strip = new ItemImageSuggestionStrip(container, parent);
//   strip->setState({.suggestions = offered, .selectedKey = key, .onPick = pick, .dark = dark});
#pragma once

#include "core/providers/provider_container.h"
#include "features/inventory/data/item_image_suggestion.h"

#include <QFrame>
#include <QHBoxLayout>

#include <functional>
#include <optional>
#include <vector>

namespace morvado {

struct ItemImageSuggestionStripState {
  std::vector<ItemImageSuggestion> suggestions;
  std::optional<QString> selectedKey;
  std::function<void(const ItemImageSuggestion&)> onPick;
  bool dark = false;
};

class ItemImageSuggestionTile : public QFrame {
 public:
  static constexpr int kSide = 84;

  ItemImageSuggestionTile(ItemImageSuggestion suggestion, bool selected, bool dark,
                          std::function<void(const ItemImageSuggestion&)> onPick, QWidget* parent);

  const ItemImageSuggestion& suggestion() const { return suggestion_; }
  bool isSelected() const { return selected_; }
  // Border width in pixels: 2.5 when selected, 1 otherwise.
  double borderWidth() const { return selected_ ? 2.5 : 1.0; }
  bool showsBrokenPicture() const { return broken_; }
  bool showsPicture() const { return !picture_.isNull(); }
  // Shows the picture, or the broken-picture tile for a null one.
  void setPicture(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ItemImageSuggestion suggestion_;
  bool selected_;
  bool dark_;
  bool broken_ = false;
  QImage picture_;
  std::function<void(const ItemImageSuggestion&)> onPick_;
};

class ItemImageSuggestionStrip : public QWidget {
 public:
  static constexpr int kRowHeight = 84;
  static constexpr int kTileGap = 10;

  ItemImageSuggestionStrip(ProviderContainer& container, QWidget* parent = nullptr);

  void setState(ItemImageSuggestionStripState state);
  std::vector<ItemImageSuggestionTile*> tiles() const;

 private:
  void loadRemote(ItemImageSuggestionTile* tile);

  ProviderContainer& container_;
  QHBoxLayout* row_ = nullptr;
};

}  // namespace morvado
