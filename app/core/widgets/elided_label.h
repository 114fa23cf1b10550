// ElidedLabel: a one-line label that, when its text does not fit, shows as
// much as fits and ends it with "…" instead of cutting it off mid-letter, the
// whole text in its tool tip (unless a tip of its own was set). It asks the
// layout for its whole text's width but can shrink to the ellipsis.
//
//   auto* label = new ElidedLabel(printerStatusText(status), this);
//   label->setText(next);        // fullText() keeps the whole text
#pragma once

#include <QLabel>
#include <QString>

namespace morvado {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  // Hides QLabel::setText: the shown text is derived from this one.
  void setText(const QString& text);
  const QString& fullText() const { return full_; }
  bool isElided() const { return QLabel::text() != full_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int horizontalExtra() const;
  void elide();

  QString full_;
  QString tipShown_;  // the tool tip this label set itself
};

}  // namespace morvado
