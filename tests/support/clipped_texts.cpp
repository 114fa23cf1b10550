/*
 * Measures the texts of a shown widget tree against the room the style and the ancestors leave
 * them. clippedTexts() passes the root and its descendants to one Finder; check() works out the
 * visible part with shownPart() and picks a measuring method by widget class, and the misfits it
 * measures are gathered through compare() in `found`. strayMnemonics() and iconNamesShownAsText()
 * walk the same tree but judge the string or its glyphs instead of its room. They all read live
 * geometry and skip invisible widgets, so the root has to be shown and laid out first.
 */
#include "support/clipped_texts.h"

#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace morvado::testing {

namespace {

// A push button with the object name "save" becomes "QPushButton#save"; an unnamed one is just its
// class.
QString describe(const QWidget* widget) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) name += QLatin1Char('#') + widget->objectName();
  return name;
}

}  // namespace

// The widget itself is listed even when unnamed. The climb ends at `root` or at the first window,
// so a widget outside `root` still gets a finite path.
QString widgetPath(const QWidget* widget, const QWidget* root) {
  QStringList parts{describe(widget)};
  for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() || w == root) parts.prepend(describe(w));
    if (w == root || w->isWindow()) break;
  }
  return parts.join(QStringLiteral(" > "));
}

// Judged by the scroll bar policies alone. An area with both bars switched off is not sideways, so
// shownPart() treats it as one that scrolls down.
bool scrollsSideways(const QAbstractScrollArea* area) {
  return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
         area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// Climbs to the window and cuts the widget's rectangle by each parent's on the way. A label 100
// wide at x = 250 in a parent 300 wide has room from -250 to 49 in its own coordinates, so 50
// pixels of it show.
QRect shownPart(const QWidget* widget) {
  // Large enough to stand for no limit, and small enough that twice its value still fits an int.
  constexpr int kEndless = 1 << 24;
  QRect part = widget->rect();
  QPoint offset;
  // Once a scroll area clears a flag it stays cleared for the ancestors further out: what can be
  // scrolled into the area's view is not cut by them in that direction. Nested areas of both kinds
  // can clear both.
  bool clipsHeight = true;
  bool clipsWidth = true;
  for (const QWidget* child = widget; !child->isWindow(); child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    // `offset` is now the widget's corner in this parent's coordinates; the parent's rectangle is
    // moved back by it below, so the sum has to come first.
    offset += child->pos();
    // Scrolled content lies in the viewport and the viewport in the area, so the area is two
    // levels up. At the top there may be no such widget, and the cast then gives null.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (area != nullptr && area->viewport() == parent) {
      // A list or table scrolls its cells both ways: what lies beyond its viewport scrolls into view.
      if (qobject_cast<const QAbstractItemView*>(area) != nullptr) break;
      if (scrollsSideways(area)) {
        clipsWidth = false;
      } else {
        clipsHeight = false;
      }
    }
    QRect room = parent->rect().translated(-offset);
    if (!clipsHeight) room = QRect(room.left(), -kEndless, room.width(), 2 * kEndless);
    if (!clipsWidth) room = QRect(-kEndless, room.top(), 2 * kEndless, room.height());
    part = part.intersected(room);
  }
  return part;
}

namespace {

// Takes what the ancestors cut off the widget entirely from the room for its text. A button 100
// wide with 80 showing and contents of 84 leaves 64. The result can fall below zero, which then
// counts as too small.
QSize shrunkBy(QSize room, const QWidget* widget, const QRect& shown) {
  return QSize(room.width() - (widget->width() - shown.width()), room.height() - (widget->height() - shown.height()));
}

// Lives for one walk: `root_` is used for the reported paths, and `found` grows from one check()
// to the next.
class Finder {
 public:
  explicit Finder(const QWidget* root) : root_(root) {}

  // The first matching class decides, and a widget of no listed class is passed over. Parts that
  // are widgets themselves, such as the line edit in an editable combo box, get their own call
  // from clippedTexts().
  void check(const QWidget* widget) {
    if (!widget->isVisible()) return;
    const QRect shown = shownPart(widget);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return checkLabel(label, shown);
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) return checkPushButton(button, shown);
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) return checkToolButton(button, shown);
    if (qobject_cast<const QCheckBox*>(widget) != nullptr || qobject_cast<const QRadioButton*>(widget) != nullptr) {
      const auto* button = static_cast<const QAbstractButton*>(widget);
      // The hint already holds the indicator and its spacing, so it is compared with the whole
      // visible widget and not with a text rectangle.
      if (!button->text().isEmpty()) compare(widget, button->text(), button->sizeHint(), shown.size());
      return;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return checkCombo(combo, shown);
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) return checkTabs(tabs, shown);
    if (const auto* header = qobject_cast<const QHeaderView*>(widget)) return checkHeader(header, shown);
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) return checkField(field, shown);
  }

  std::vector<ClippedText> found;

 private:
  // A line's height counts the font's whole ascent and descent; its letters keep clear of the last few
  // pixels, so a line up to kHeightSlack short still reads whole.
  static constexpr int kHeightSlack = 3;

  // `elides` drops only the width test. Width has no slack, but a text that needs 20 pixels of
  // height passes with 17 and is reported with 16.
  void compare(const QWidget* widget, const QString& text, QSize needs, QSize has, bool elides = false) {
    const bool tooNarrow = !elides && needs.width() > has.width();
    if (tooNarrow || needs.height() > has.height() + kHeightSlack) found.push_back({widgetPath(widget, root_), text, needs, has});
  }

  void checkLabel(const QLabel* label, const QRect& shown) {
    // An icon's text is the name of its glyph.
    if (label->text().isEmpty() || !label->pixmap().isNull() || qobject_cast<const MaterialIcon*>(label)) return;
    // contentsRect() leaves out the frame but not the label's own margin, which is taken off each
    // side here.
    const int margin = label->margin();
    const QSize room = shrunkBy(label->contentsRect().adjusted(margin, margin, -margin, -margin).size(), label, shown);
    if (qobject_cast<const ElidedLabel*>(label) != nullptr) {
      // One line of the font has to fit; the width of 0 is never compared.
      compare(label, label->text(), QSize(0, label->fontMetrics().height()), room, true);
      return;
    }
    // The hints count the frame, margins and indent; the room above does not.
    const QSize extra = label->size() - label->contentsRect().adjusted(margin, margin, -margin, -margin).size();
    // Without wrapping the hint is the full text. A label 120 wide with a margin of 4 has room for
    // 112; a hint of 130 less the extra 8 needs 122, so it is 10 pixels short.
    if (!label->wordWrap()) {
      compare(label, label->text(), label->sizeHint() - extra, room);
      return;
    }
    // Asked with the full width because the answer includes the margins. It is negative when the
    // label has no height for a width, and the size hint's height serves instead.
    const int height = label->heightForWidth(label->width());
    // A wrapped text can give way in width down to the minimum hint, so only that width is
    // demanded, together with the height its lines take at the present width.
    compare(label, label->text(),
            QSize(label->minimumSizeHint().width(), height >= 0 ? height : label->sizeHint().height()) - extra, room);
  }

  // The style option is filled by hand, since the button's own initStyleOption() is protected. The
  // features matter because a style may keep space for a default frame or a menu arrow, which
  // makes the contents smaller.
  void checkPushButton(const QPushButton* button, const QRect& shown) {
    if (button->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    if (button->menu() != nullptr) option.features |= QStyleOptionButton::HasMenu;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // With this flag the mark of a shortcut letter takes no width, and "&&" is measured as one
    // "&".
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    int width = text.width();
    int height = text.height();
    if (!option.icon.isNull()) {
      // Icon and text stand side by side with a gap of 4: a 16 pixel icon and a text of 50 need
      // 70.
      width += option.iconSize.width() + 4;
      height = std::max(height, option.iconSize.height());
    }
    if (button->menu() != nullptr) width += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    compare(button, button->text(), QSize(width, height), shrunkBy(contents.size(), button, shown));
  }

  void checkToolButton(const QToolButton* button, const QRect& shown) {
    if (button->text().isEmpty()) return;
    Qt::ToolButtonStyle style = button->toolButtonStyle();
    // The button then has no style of its own, and the real one must be known before deciding
    // whether text shows at all.
    if (style == Qt::ToolButtonFollowStyle) {
      style = Qt::ToolButtonStyle(button->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, button));
    }
    const bool hasIcon = !button->icon().isNull() && style != Qt::ToolButtonTextOnly;
    // An icon-only button without an icon goes on and is measured by its text.
    if (style == Qt::ToolButtonIconOnly && !button->icon().isNull()) return;  // the text is only a tooltip then
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    const QSize icon = hasIcon ? button->iconSize() : QSize();
    QSize content = text;
    // With an icon of 24x24 and a text of 60x16, text under the icon needs 60x44 and text beside
    // it 88x24.
    if (hasIcon && style == Qt::ToolButtonTextUnderIcon) {
      content = QSize(std::max(icon.width(), text.width()), icon.height() + 4 + text.height());
    } else if (hasIcon) {
      content = QSize(icon.width() + 4 + text.width(), std::max(icon.height(), text.height()));
    }
    // What the style puts around the content, measured on a large content so
    // that no minimum size of the style hides in it.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.toolButtonStyle = style;
    option.subControls = QStyle::SC_ToolButton;
    if (button->autoRaise()) option.state |= QStyle::State_AutoRaise;
    const QSize large(2000, 2000);
    // If the style answers 2010x2008, its surround is 10x8.
    const QSize around = button->style()->sizeFromContents(QStyle::CT_ToolButton, &option, large, button) - large;
    // The surround is added to the need, so the whole visible button is the room. A negative
    // surround counts as zero and cannot make the text seem smaller.
    compare(button, button->text(), content + around.expandedTo(QSize(0, 0)), shown.size());
  }

  void checkCombo(const QComboBox* combo, const QRect& shown) {
    // An editable combo box shows its text in a child QLineEdit, which checkField() measures.
    if (combo->isEditable() || combo->currentText().isEmpty()) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    option.frame = combo->hasFrame();
    option.editable = false;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // No mnemonic flag here: an "&" in an item is an ordinary character and takes its width.
    const QSize text = combo->fontMetrics().size(0, combo->currentText());
    int width = text.width() + 2;  // the label is drawn one pixel in from each side
    if (!option.currentIcon.isNull()) width += option.iconSize.width() + 4;
    compare(combo, combo->currentText(), QSize(width, text.height()), shrunkBy(field.size(), combo, shown));
  }

  void checkTabs(const QTabBar* tabs, const QRect& shown) {
    for (int i = 0; i < tabs->count(); ++i) {
      const QRect tab = tabs->tabRect(i);
      // Tab rectangles and `shown` are both in the bar's coordinates. A tab wholly outside the
      // visible part is skipped, not reported.
      if (!tabs->isTabVisible(i) || !tab.intersects(shown) || tabs->tabText(i).isEmpty()) continue;
      QStyleOptionTab option;
      option.initFrom(tabs);
      option.shape = tabs->shape();
      option.text = tabs->tabText(i);
      option.icon = tabs->tabIcon(i);
      option.iconSize = tabs->iconSize();
      // initFrom() has set the rectangle of the whole bar; without this line the style would give
      // the text the room of all tabs together.
      option.rect = tab;
      if (i == tabs->currentIndex()) option.state |= QStyle::State_Selected;
      const QRect text = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
      // Tabs that scroll behind the bar's arrows are reached with them.
      const QRect room = tabs->usesScrollButtons() ? text : text.intersected(shown);
      // A bar that elides is held to the height alone.
      compare(tabs, tabs->tabText(i), tabs->fontMetrics().size(Qt::TextShowMnemonic, tabs->tabText(i)), room.size(),
              tabs->elideMode() != Qt::ElideNone);
    }
  }

  // Goes by logical index, as the model does. sectionViewportPosition() turns that into the place
  // on screen, so moved columns and a scrolled header are measured where they stand.
  void checkHeader(const QHeaderView* header, const QRect& shown) {
    const QAbstractItemModel* model = header->model();
    if (model == nullptr) return;
    const int count = header->count();
    for (int logical = 0; logical < count; ++logical) {
      if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0) continue;
      const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      QStyleOptionHeader option;
      option.initFrom(header);
      option.text = text;
      option.orientation = header->orientation();
      // Negative for a section partly scrolled off the start: one at 0 with the header scrolled by
      // 30 starts at -30.
      const int start = header->sectionViewportPosition(logical);
      option.rect = header->orientation() == Qt::Horizontal
                        ? QRect(start, 0, header->sectionSize(logical), header->height())
                        : QRect(0, start, header->width(), header->sectionSize(logical));
      if (!option.rect.intersects(shown)) continue;
      // This room is not cut by `shown`, so a section half scrolled away is judged by its full
      // size.
      const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
      // A column's heading is a few words: cut to "…" it is as unreadable as cut off.
      const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
      compare(header, text, header->fontMetrics().size(0, text) + QSize(margin, 0), label.size());
    }
  }

  void checkField(const QLineEdit* field, const QRect& shown) {
    // displayText() is what the field draws, so a password is measured by its masking characters.
    const QString text = field->text().isEmpty() ? field->placeholderText() : field->displayText();
    if (text.isEmpty() || field->hasFocus()) return;  // what is being typed scrolls
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    room = room.marginsRemoved(field->textMargins());
    // The icons and buttons inside the field (a search glass, a clear button) take their side.
    for (const QWidget* inside : field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!inside->isVisible()) continue;
      // The half in which its centre lies decides which edge moves. In a field 200 wide, a clear
      // button starting at x = 174 brings the right edge of the room to 173.
      if (inside->geometry().center().x() < field->width() / 2) {
        room.setLeft(std::max(room.left(), inside->geometry().right() + 1));
      } else {
        room.setRight(std::min(room.right(), inside->geometry().left() - 1));
      }
    }
    constexpr int kFieldTextMargin = 2;  // QLineEdit keeps this much clear on each side
    // Only the width: a low field still shows its line, the style draws it over the padding.
    const QSize needs(field->fontMetrics().horizontalAdvance(text) + 2 * kFieldTextMargin, 0);
    compare(field, text, needs, shrunkBy(room.size(), field, shown));
  }

  const QWidget* root_;
};

}  // namespace

std::vector<ClippedText> clippedTexts(const QWidget* root) {
  Finder finder(root);
  finder.check(root);
  // findChildren() goes through all levels but leaves out the root, hence the separate check
  // before it.
  for (const QWidget* widget : root->findChildren<QWidget*>()) finder.check(widget);
  // A member of a local object is copied on return unless it is moved explicitly.
  return std::move(finder.found);
}

// "R&&D &plan" becomes "R&D plan". A single "&" at the end is dropped as well.
QString shownButtonText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'&') {
      shown += u'&';
      // Steps over the second "&" of the pair, which would otherwise be read as the start of
      // another mark.
      ++i;
    }
  }
  return shown;
}

namespace {

// "Save & print" and "Save &" are stray; "&Save" and "R&&D" are not.
bool hasStrayMnemonic(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (i + 1 < text.size() && text[i + 1] == u'&') {
      ++i;
      continue;
    }
    if (i + 1 == text.size() || !text[i + 1].isLetterOrNumber()) return true;
  }
  return false;
}

}  // namespace

// Each text is judged by itself, so one tab bar can give several entries, and its hidden tabs
// count too.
std::vector<QString> strayMnemonics(const QWidget* root) {
  std::vector<QString> found;
  QList<const QWidget*> widgets{root};
  for (const QWidget* widget : root->findChildren<QWidget*>()) widgets << widget;
  for (const QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    QStringList texts;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    }
    for (const QString& text : texts) {
      if (hasStrayMnemonic(text)) found.push_back(describe(widget) + QStringLiteral(": ") + text);
    }
  }
  return found;
}

std::vector<QString> iconNamesShownAsText(const QWidget* root) {
  std::vector<QString> found;
  // Without the icon font no name can be tried, so the result is empty whatever the labels show.
  if (!iconFontAvailable(IconStyle::outlined)) return found;
  QFont icons(iconFontFamily(IconStyle::outlined));
  icons.setPixelSize(24);
  // Only names of three characters or more are tried: "arrow_back" is, "ok" and "Save" are not.
  static const QRegularExpression ligatureName(QStringLiteral("^[a-z][a-z0-9_]{2,}$"));
  QList<const QLabel*> labels;
  if (const auto* label = qobject_cast<const QLabel*>(root)) labels << label;
  for (const QLabel* label : root->findChildren<QLabel*>()) labels << label;
  for (const QLabel* label : labels) {
    const QString text = label->text();
    if (!label->isVisible() || !ligatureName.match(text).hasMatch()) continue;
    // Such a label already draws its name as the icon.
    if (label->font().family().startsWith(QStringLiteral("Material Icons"))) continue;
    // The icon font draws an icon's name as one glyph.
    QTextLayout layout(text, icons);
    // The layout has no glyph runs until a line has been created between these two calls.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes().size();
    // A word the font has no icon for stays several glyphs. A plain lower-case label that happens
    // to be an icon's name is reported too.
    if (glyphs == 1) found.push_back(widgetPath(label, root) + QStringLiteral(": ") + text);
  }
  return found;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClippedText.
void PrintTo(const ClippedText& clipped, std::ostream* out) {
  *out << '"' << clipped.text.toStdString() << "\" in " << clipped.widget.toStdString() << " needs "
       << clipped.needs.width() << 'x' << clipped.needs.height() << ", has " << clipped.has.width() << 'x'
       << clipped.has.height();
}

}  // namespace morvado::testing
