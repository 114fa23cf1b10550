// Finds the texts a person cannot read whole on a shown widget: a label,
// button, chip, tab, column heading, drop-down or field whose text needs more
// room than the widget (or an ancestor that does not scroll that way) gives it. Text that
// ends in "…" by design (an ElidedLabel, a tab bar that elides, the cells of
// item views) only has to fit in height.
//
//   EXPECT_THAT(clippedTexts(dialog), IsEmpty());   // prints each one found
#pragma once

#include <QSize>
#include <QString>

#include <ostream>
#include <vector>

class QAbstractScrollArea;
class QRect;
class QWidget;

namespace morvado::testing {

struct ClippedText {
  QString widget;  // class and object names from the root down
  QString text;
  QSize needs;
  QSize has;
};

// Class and object names from `root` down to `widget`, leaving out unnamed containers.
QString widgetPath(const QWidget* widget, const QWidget* root);

// The part of `widget` its ancestors let show, in its own coordinates. A
// scroll area's viewport clips only sideways: what lies below it scrolls into
// view, what lies beyond its right edge a person must scroll sideways for. A
// strip that scrolls only sideways (chips in a row) is the other way round,
// and what lies within it is clipped by no scroll area around it. A list's or
// table's viewport clips nothing: its cells scroll both ways.
QRect shownPart(const QWidget* widget);
bool scrollsSideways(const QAbstractScrollArea* area);

// Every shown text inside `root` (and root itself) that does not fit. A field
// counts its text, or its placeholder while empty.
std::vector<ClippedText> clippedTexts(const QWidget* root);

// A button's text as a person reads it: "&&" shows one "&", a lone "&" marks
// the next letter and is not shown ("Save & print" reads "Save  print").
QString shownButtonText(const QString& text);
// The buttons and tabs inside `root` whose "&" is shown as a stray underline
// (one before a blank or at the end), as "class#name: text".
std::vector<QString> strayMnemonics(const QWidget* root);

// The labels inside `root` that show an icon's name in letters where its icon
// belongs (the icon font would draw that text as one glyph), as "path: name".
std::vector<QString> iconNamesShownAsText(const QWidget* root);

void PrintTo(const ClippedText& clipped, std::ostream* out);

}  // namespace morvado::testing
