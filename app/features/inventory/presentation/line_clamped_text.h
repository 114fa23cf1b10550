// LineClampedText: a text of at most a few lines in a theme text style, wrapped
// at words (anywhere in a word too long for a line) and ended with "…" on its
// last line when it needs more lines than it may take or than its height holds.
// It asks for the lines its whole text needs (heightForWidth), so a layout that
// follows the ask shows it whole.
//
//   auto* label = new LineClampedText(choice.label, 2, {.style = TextStyle::titleSmall, .weight = 700}, card);
#pragma once

#include "core/widgets/theme_roles.h"

#include <QFont>
#include <QWidget>

namespace morvado {

// A theme text style, its size or weight changed where they are not 0.
struct ClampedTextLook {
  TextStyle style = TextStyle::bodyMedium;
  int pixelSize = 0;
  int weight = 0;
};

class LineClampedText : public QWidget {
  Q_OBJECT

 public:
  LineClampedText(QString text, int maxLines, ClampedTextLook look, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  // The lines the whole text takes at this width, not clamped.
  int linesAt(int width) const;
  // Whether the text as last painted ended in "…".
  bool isElided() const { return elided_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont styledFont() const;
  int lineHeight() const;

  QString text_;
  int maxLines_;
  ClampedTextLook look_;
  bool elided_ = false;
};

}  // namespace morvado
