// Finds the texts a person cannot read whole on a shown widget: a label,
// button, chip, tab, column heading or drop-down whose text needs more room
// than the widget (or an ancestor that does not scroll) gives it. Text that
// ends in "…" by design (an ElidedLabel, a tab bar that elides, the cells of
// item views) only has to fit in height.
//
//   EXPECT_THAT(clippedTexts(dialog), IsEmpty());   // prints each one found
#pragma once

#include <QSize>
#include <QString>

#include <ostream>
#include <vector>

class QWidget;

namespace morvado::testing {

struct ClippedText {
  QString widget;  // class and object names from the root down
  QString text;
  QSize needs;
  QSize has;
};

// Every shown text inside `root` (and root itself) that does not fit.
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
