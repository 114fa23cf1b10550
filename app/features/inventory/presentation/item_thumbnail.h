// The picture of one item from the picture store, scaled to cover its
// square and clipped to the corner radius, or a placeholder (an icon on the
// brand tint) when the item has no usable picture. Nothing is kept between
// drawings: the file is looked at every time.
//
//   auto* thumb = new ItemThumbnail({.imagePath = item.imagePath, .size = 40, .cornerRadius = 8}, parent);
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace morvado {

struct ItemThumbnailOptions {
  std::optional<QString> imagePath;
  double size = 40;
  double cornerRadius = 8;
  QString placeholderIcon = QStringLiteral("fastfood");
  bool fill = false;  // take the space the parent offers instead of size x size
};

class ItemThumbnail : public QWidget {
 public:
  static constexpr int kFillIconSide = 32;

  explicit ItemThumbnail(ItemThumbnailOptions options, QWidget* parent = nullptr);

  void setImagePath(std::optional<QString> path);
  // A path that names a non-empty file.
  bool hasUsableFile() const;
  // The placeholder icon's side in logical pixels.
  int placeholderIconSide() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ItemThumbnailOptions options_;
};

}  // namespace morvado
