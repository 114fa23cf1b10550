// The frame of a back-office screen (the suppliers, purchase orders,
// expenses, customers and estimates, and the pages they open): a header row
// with the title and the screen's buttons, a page that scrolls up and down,
// and a foot with the screen's one filled button at the right. The screen
// lays its own parts into the page; the rows of its list are flat buttons.
//
//   ListScreenFrame frame(this);
//   frame.addHeader(QStringLiteral("Suppliers"));
//   orders_ = frame.addHeaderButton(QStringLiteral("receipt_long"), QStringLiteral("Purchase orders"));
//   QVBoxLayout* column = frame.addScrollPage(12);
//   column->addWidget(centredNote(QStringLiteral("Loading…"), frame.page()));
//   add_ = frame.addFootButton(QStringLiteral("add"), QStringLiteral("Add supplier"));
//
//   const auto [row, line] = makeListRow(QStringLiteral("supplierRow"), content_);
//   line->addWidget(name, 1);
//   fitListRowHeight(row);
#pragma once

#include <QMargins>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace morvado {

inline constexpr QMargins kListPageMargins{24, 12, 24, 20};

class ListScreenFrame {
 public:
  // Lays the frame into `screen`, which has no layout yet.
  explicit ListScreenFrame(QWidget* screen);

  QVBoxLayout* layout() const { return outer_; }

  // The title at the left of the top row, taking its room; `bottomMargin` is kept under the row.
  QLabel* addHeader(const QString& title, int bottomMargin = 0);
  // A text button with a grey icon, next in the header row.
  QPushButton* addHeaderButton(const QString& icon, const QString& text);
  void addToHeader(QWidget* widget);

  // The page that scrolls up and down and takes the height left; returns its column. A `spacing` of -1 is the style's.
  QVBoxLayout* addScrollPage(int spacing = -1, QMargins margins = kListPageMargins);
  QScrollArea* scrollArea() const { return scroll_; }
  QWidget* page() const { return page_; }

  // The filled button at the foot, at the right, with a white icon.
  QPushButton* addFootButton(const QString& icon, const QString& text);

 private:
  QWidget* screen_;
  QVBoxLayout* outer_;
  QHBoxLayout* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
};

// A centred line that wraps: the loading, error and empty states.
QLabel* centredNote(const QString& text, QWidget* parent);

// Takes every row out of `layout` and deletes its widget.
void clearListRows(QLayout* layout);

// A row of a list that is one flat button with the pointing hand; the screen fills its line.
struct ListRow {
  QPushButton* button;
  QHBoxLayout* line;
};
ListRow makeListRow(const QString& objectName, QWidget* parent, QMargins margins = {12, 8, 12, 8});
// As tall as its filled line: a flat button's own hint is one line of text.
void fitListRowHeight(QPushButton* row);

}  // namespace morvado
