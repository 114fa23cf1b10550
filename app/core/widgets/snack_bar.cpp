/*
 * Floats a message bar over its parent widget and sizes it to its text. Icon, text, action buttons
 * and close button share one row; the first progress call turns the text's place into a column
 * with a thin bar below it. Changed text or progress places the bar again at once, and a layout
 * request does so when sizes change later. The close button and the actions only emit
 * closeRequested; whoever listens decides to call dismiss().
 */
#include "core/widgets/snack_bar.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kCloseIconSize = 18;
// The progress bar's steps: fine enough for a smooth fill, within an int whatever the byte counts.
constexpr int kProgressSteps = 1000;

// The pixmap is sized in physical pixels but drawn in logical ones: at scale 2 it is 36 pixels
// wide, while the strokes still run from 4.5 to 13.5 of 18. The ratio must be set before the
// painter opens.
QIcon closeIcon(const QColor& colour, qreal scale) {
  QPixmap pixmap(QSize(kCloseIconSize, kCloseIconSize) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  const qreal inset = 4.5;
  painter.drawLine(QPointF(inset, inset), QPointF(kCloseIconSize - inset, kCloseIconSize - inset));
  painter.drawLine(QPointF(kCloseIconSize - inset, inset), QPointF(inset, kCloseIconSize - inset));
  return QIcon(pixmap);
}

}  // namespace

// The bar's text: word-wrapped; once clamped, plain text cut to its lines at
// the width it is given, so the bar asks only for the height of those lines.
class SnackBar::MessageText : public QLabel {
 public:
  MessageText(const QString& message, QWidget* parent) : QLabel(message, parent), full_(message) {
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  const QString& fullText() const { return full_; }

  void setFullText(const QString& text) {
    full_ = text;
    if (maxLines_ > 0) {
      fit(width());
    } else {
      setText(text);
    }
  }

  // A count below 1 becomes 1, so once clamped the text does not go back to free wrapping. Plain
  // text is forced because a label otherwise detects markup, and the characters measured would
  // differ from those shown.
  void clamp(int lines) {
    maxLines_ = std::max(1, lines);
    setTextFormat(Qt::PlainText);
    fit(width());
  }

  // Measures the full message, not the cut text on show, so the answer does not depend on the
  // present width. A message of 5 lines under a limit of 2 asks for 2 line heights plus margins.
  int heightForWidth(int width) const override {
    if (maxLines_ == 0) return QLabel::heightForWidth(width);
    const int shown = std::clamp(static_cast<int>(linesAt(textWidth(width)).size()), 1, maxLines_);
    const QMargins margins = contentsMargins();
    return shown * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (maxLines_ > 0) fit(width());
  }

 private:
  int textWidth(int width) const {
    const QMargins margins = contentsMargins();
    return std::max(1, width - margins.left() - margins.right() - 2 * margin());
  }

  // The pieces keep their trailing spaces, so fit() can join them again without running words
  // together. A word wider than the line is broken inside instead of running over the edge.
  std::vector<QString> linesAt(int width) const {
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(full_, font());
    layout.setTextOption(wrapping);
    std::vector<QString> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines.push_back(full_.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
  }

  // Line breaks of its own, so the label wraps exactly where the lines were measured.
  void fit(int width) {
    const int room = textWidth(width);
    std::vector<QString> lines = linesAt(room);
    if (static_cast<int>(lines.size()) > maxLines_) {
      QString rest;
      for (std::size_t i = maxLines_ - 1; i < lines.size(); ++i) rest += lines[i];
      lines.resize(maxLines_);
      lines.back() = fontMetrics().elidedText(rest.simplified(), Qt::ElideRight, room);
    }
    QStringList shown;
    for (const QString& line : lines) shown << line.trimmed();
    const QString text = shown.join(QLatin1Char('\n'));
    // setText() asks for a new layout, which may resize the label and lead back here; leaving
    // equal text alone ends that round.
    if (text != QLabel::text()) setText(text);
  }

  // The message as given; text() may hold a cut copy with added line breaks, so measuring starts
  // from this one.
  QString full_;
  int maxLines_ = 0;  // 0: wraps as a plain label
};

SnackBar::SnackBar(const QString& message, const QColor& background, QWidget* parent)
    : QFrame(parent), background_(background), text_(new MessageText(message, this)), close_(new QToolButton(this)) {
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
  close_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(close_, &QToolButton::clicked, this, &SnackBar::closeRequested);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 14, 8, 14);
  layout->setSpacing(12);
  layout->addWidget(text_, 1);
  layout->addWidget(close_, 0, Qt::AlignVCenter);
}

QString SnackBar::message() const { return text_->fullText(); }

void SnackBar::setMessage(const QString& message) {
  if (message == text_->fullText()) return;
  text_->setFullText(message);
  placeAtBottom();
}

void SnackBar::showProgress(qint64 done, qint64 total) {
  if (progress_ == nullptr) {
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("snackBarProgress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: rgba(255, 255, 255, 60); }"
                                            "QProgressBar::chunk { background: white; }"));
    // The text and the bar as one column, where the text stood.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The place is read before the text leaves the row; with a leading icon it is 1, not 0. The
    // column takes over the text's stretch, which keeps the close button at the far end.
    const int at = row->indexOf(text_);
    row->removeWidget(text_);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(text_);
    column->addWidget(progress_);
    row->insertLayout(at, column, 1);
  }
  if (total <= 0) {
    progress_->setRange(0, 0);
  } else {
    progress_->setRange(0, kProgressSteps);
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 1536 of
    // 4096 is 375 steps. A count past the total stops at 1000.
    progress_->setValue(static_cast<int>(std::clamp<qint64>(done, 0, total) * kProgressSteps / total));
  }
  placeAtBottom();
}

// Hidden at once, so what lay under the bar and its shadow is painted again; deleted after the event that closed it.
void SnackBar::dismiss() {
  // The shadow reaches past the bar's own rectangle, so both areas are joined, then moved into the
  // parent's coordinates.
  if (QWidget* over = parentWidget()) {
    const QRect shadow = graphicsEffect() != nullptr ? graphicsEffect()->boundingRect().toAlignedRect() : rect();
    over->update(shadow.united(rect()).translated(pos()));
  }
  hide();
  deleteLater();
}

void SnackBar::clampMessage(int lines) { text_->clamp(lines); }

void SnackBar::setAction(const QString& label, std::function<void()> onPressed, const QColor& colour) {
  if (actions_.empty()) {
    addAction(label, std::move(onPressed), colour);
    return;
  }
  actions_.front().onPressed = std::move(onPressed);
  actions_.front().button->setStyleSheet(
      QStringLiteral("QToolButton { border: none; background: transparent; color: %1; font-weight: 700; }")
          .arg(colour.name()));
  actions_.front().button->setText(label);
  // A message of one line must not squeeze the action's text.
  actions_.front().button->setMinimumHeight(actions_.front().button->sizeHint().height());
}

void SnackBar::addAction(const QString& label, std::function<void()> onPressed, const QColor& colour) {
  auto* button = new QToolButton(this);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QToolButton { border: none; background: transparent; color: %1; font-weight: 700; }")
          .arg(colour.name()));
  button->setText(label);
  button->setMinimumHeight(button->sizeHint().height());
  auto* row = static_cast<QHBoxLayout*>(layout());
  // Each button goes in right before the close button, so the actions stand in the order they were
  // added.
  row->insertWidget(row->indexOf(close_), button, 0, Qt::AlignVCenter);
  actions_.push_back({button, std::move(onPressed)});
  connect(button, &QToolButton::clicked, this, [this, label] { triggerAction(label); });
}

// The size counts only when the icon is made; later calls change just its name and colour.
void SnackBar::setLeadingIcon(const QString& name, int size, const QColor& colour) {
  if (icon_ == nullptr) {
    icon_ = new MaterialIcon(name, size, IconStyle::outlined, this);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, icon_, 0, Qt::AlignVCenter);
  }
  auto* icon = static_cast<MaterialIcon*>(icon_);
  icon->setIcon(name, IconStyle::outlined);
  icon->setColor(colour);
}

QString SnackBar::leadingIcon() const { return icon_ != nullptr ? static_cast<MaterialIcon*>(icon_)->name() : QString(); }

QString SnackBar::actionLabel() const { return actions_.empty() ? QString() : actions_.front().button->text(); }

QStringList SnackBar::actionLabels() const {
  QStringList labels;
  for (const Action& action : actions_) labels << action.button->text();
  return labels;
}

void SnackBar::triggerAction() {
  if (!actions_.empty()) triggerAction(actions_.front().button->text());
}

// Takes the first action whose label matches; an action without a callback still closes the bar.
// The loop is left right after the press, as the callback may have changed the actions. dismiss()
// deletes later, so a callback that calls it leaves this object able to emit.
bool SnackBar::triggerAction(const QString& label) {
  for (const Action& action : actions_) {
    if (action.button->text() != label) continue;
    // Copied: the action may show the next bar, which closes this one.
    const std::function<void()> pressed = action.onPressed;
    if (pressed) pressed();
    emit closeRequested();
    return true;
  }
  return false;
}

// The width is settled first, since the height of wrapped text depends on it. With a parent 800
// wide, side insets of 16 and a limit of 600, the bar is 600 wide and starts at 100. Without a
// parent nothing moves.
void SnackBar::placeAtBottom() {
  const QWidget* over = parentWidget();
  if (over == nullptr) return;
  const ThemeData theme = AppTheme::themeFor(AppTheme::isDarkAt(over));
  int width = std::max(0, over->width() - 2 * theme.snackBarInsetHorizontal);
  if (maxWidth_ > 0) width = std::min(width, maxWidth_);
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry((over->width() - width) / 2, over->height() - theme.snackBarInsetVertical - height, width, height);
}

QColor SnackBar::background() const {
  return background_.isValid() ? background_ : AppTheme::themeFor(AppTheme::isDarkAt(this)).snackBarBackground;
}

bool SnackBar::event(QEvent* event) {
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange) {
    followTheme();
  }
  const bool handled = QFrame::event(event);
  // The text's height is known only once it is polished or its progress row is in: the bar follows it.
  if (event->type() == QEvent::LayoutRequest) placeAtBottom();
  return handled;
}

// The icon and the shadow hold colours copied from the theme, so event() calls this when the style
// or the parent changes. The background needs no such step, as it is looked up at each paint.
void SnackBar::followTheme() {
  const ThemeData theme = AppTheme::themeFor(AppTheme::isDarkAt(this));
  close_->setIcon(closeIcon(theme.snackBarCloseIcon, devicePixelRatioF()));
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
  if (shadow == nullptr) {
    shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow);
  }
  shadow->setColor(QColor(0, 0, 0, 90));
  // An elevation of 6 gives a blur of 12 and a drop of 3.
  shadow->setBlurRadius(theme.snackBarElevation * 2);
  shadow->setOffset(0, theme.snackBarElevation / 2);
}

// Fills only the rounded shape, so the parent shows through at the corners.
void SnackBar::paintEvent(QPaintEvent*) {
  const int radius = AppTheme::themeFor(AppTheme::isDarkAt(this)).snackBarRadius;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(shape, background());
}

}  // namespace morvado
