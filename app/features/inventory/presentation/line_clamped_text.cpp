/*
 * Wraps a text into a limited number of lines and tells layouts how tall it wants to be. linesAt()
 * and paintEvent() wrap with the same font and option, so the height asked for fits the lines
 * drawn at that width. Painting goes by the height actually given and records in elided_ whether
 * text was cut.
 */
#include "features/inventory/presentation/line_clamped_text.h"

#include "core/widgets/app_theme.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

// The width the text asks for on one line, before a layout narrows it.
constexpr int kPreferredWidth = 200;

// Looked up anew on each call, so a switch between light and dark shows at the next measurement or
// paint.
const TextStyleSpec& specOf(const QWidget* widget, TextStyle style) {
  return AppTheme::themeFor(AppTheme::isDarkAt(widget)).text(style);
}

QTextOption wrappingOption() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

}  // namespace

// A limit below 1 is raised to 1, which also keeps the later std::clamp calls valid: their lower
// bound is 1.
LineClampedText::LineClampedText(QString text, int maxLines, ClampedTextLook look, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(std::max(1, maxLines)), look_(look) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QFont LineClampedText::styledFont() const {
  const TextStyleSpec& spec = specOf(this, look_.style);
  QFont styled = font();
  if (!spec.families.isEmpty()) styled.setFamilies(spec.families);
  styled.setPixelSize(look_.pixelSize > 0 ? look_.pixelSize : spec.size);
  styled.setWeight(static_cast<QFont::Weight>(look_.weight > 0 ? look_.weight : spec.weight));
  return styled;
}

int LineClampedText::lineHeight() const { return QFontMetrics(styledFont()).lineSpacing(); }

int LineClampedText::linesAt(int width) const {
  if (text_.isEmpty()) return 0;
  QTextLayout layout(text_, styledFont());
  layout.setTextOption(wrappingOption());
  layout.beginLayout();
  int lines = 0;
  // createLine() returns an invalid line once the text is used up. Each line needs its width
  // before the next is created, since the width decides where the next one starts.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    ++lines;
  }
  layout.endLayout();
  return lines;
}

// Empty text has 0 lines but still takes the height of one. Five lines under a limit of 2 ask for
// two.
int LineClampedText::heightForWidth(int width) const {
  return lineHeight() * std::clamp(linesAt(width), 1, maxLines_);
}

QSize LineClampedText::sizeHint() const {
  const int oneLine = QFontMetrics(styledFont()).horizontalAdvance(text_);
  // A 500 pixel text hints 200 wide and the height it needs there; a shorter one hints its own
  // width.
  const int width = std::min(oneLine, kPreferredWidth);
  return {width, heightForWidth(width)};
}

QSize LineClampedText::minimumSizeHint() const {
  return {QFontMetrics(styledFont()).horizontalAdvance(QStringLiteral("\u2026")) * 3, lineHeight()};
}

void LineClampedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFont styled = styledFont();
  painter.setFont(styled);
  painter.setPen(specOf(this, look_.style).color);
  const QFontMetrics metrics(styled);
  // Whole lines only: a height of 50 with a spacing of 20 gives 2. At least one line is drawn,
  // even in a lower widget.
  const int room = std::clamp(height() / metrics.lineSpacing(), 1, maxLines_);

  QTextLayout layout(text_, styled);
  layout.setTextOption(wrappingOption());
  layout.beginLayout();
  std::vector<QTextLine> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width());
    lines.push_back(line);
  }
  layout.endLayout();
  elided_ = static_cast<int>(lines.size()) > room;
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(room));
  for (std::size_t i = 0; i < shown; ++i) {
    const int top = static_cast<int>(i) * metrics.lineSpacing();
    if (i + 1 == shown && elided_) {
      // The last line takes all the remaining text, so elidedText() has something to cut.
      // simplified() turns line breaks into spaces to keep it on one line.
      const QString rest = text_.mid(lines[i].textStart());
      painter.drawText(QRect(0, top, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignTop,
                       metrics.elidedText(rest.simplified(), Qt::ElideRight, width()));
    } else {
      // draw() adds the line's own y to the point, so it is subtracted first.
      lines[i].draw(&painter, QPointF(0, top - lines[i].y()));
    }
  }
}

}  // namespace morvado
