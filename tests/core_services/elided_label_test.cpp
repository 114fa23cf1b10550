/*
 * Checks a label that shortens its text with an ellipsis when its row is too narrow and shows it
 * whole when there is room. Each test puts the label in a layout, sets a width and compares the
 * shown text with the full text, which the label must keep. Widths are measured with the label's
 * own font, because they differ between machines.
 */
#include "core/widgets/elided_label.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace morvado {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The label alone in a row of a given width, as in the rail or the printer bar.
struct Row {
  // The label is created with the host as its parent, so the host must be declared first; it also
  // deletes the label.
  QWidget host;
  ElidedLabel* label;

  explicit Row(const QString& text) : label(new ElidedLabel(text, &host)) {
    auto* layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 1);
    host.show();
  }
  void setWidth(int width) {
    host.resize(width, 40);
    // Applies the layout at once, so the label has its new width without waiting for the event
    // loop.
    host.layout()->activate();
  }
  int textWidth(const QString& text) const { return label->fontMetrics().horizontalAdvance(text); }
};

TEST(ElidedLabel, ShowsWhatFitsEndingInAnEllipsisAndTheWholeTextWhenThereIsRoom) {
  const QString customers = QStringLiteral("வாடிக்கையாளர்கள்");
  Row row(customers);
  const int whole = row.textWidth(customers);
  // One pixel too few is the tightest case: it must already shorten the text.
  for (const int width : {whole / 2, whole - 1, whole / 4}) {
    SCOPED_TRACE(width);
    row.setWidth(width);
    EXPECT_TRUE(row.label->isElided());
    EXPECT_TRUE(row.label->text().endsWith(kEllipsis)) << row.label->text().toStdString();
    EXPECT_LE(row.textWidth(row.label->text()), width);
    EXPECT_EQ(row.label->fullText(), customers);
  }
  // Widening the same row shows that the label returns to the full text and does not go on cutting
  // the shortened one.
  row.setWidth(whole + 20);
  EXPECT_FALSE(row.label->isElided());
  EXPECT_EQ(row.label->text(), customers);
}

TEST(ElidedLabel, AsksForItsWholeTextButLetsTheLayoutShrinkIt) {
  Row row(QStringLiteral("RP3160 · USB · Printing bill 12 of 40"));
  const QString longer = QStringLiteral("Kitchen printer by the back door · Bluetooth connected");
  row.label->setText(longer);
  EXPECT_GE(row.label->sizeHint().width(), row.textWidth(longer));
  // The layout does not go below the minimum hint, so a hint as wide as the text would keep the
  // row from shrinking to 120.
  EXPECT_LE(row.label->minimumSizeHint().width(), row.textWidth(kEllipsis));
  row.setWidth(120);
  EXPECT_EQ(row.label->width(), 120);
  EXPECT_TRUE(row.label->text().endsWith(kEllipsis));
  EXPECT_EQ(row.label->fullText(), longer);
}

TEST(ElidedLabel, GivenTheWidthItAsksForItShowsItsWholeText) {
  for (const char* text : {"Today · Wed, 16 Dec 2026", "December 2026", "Shift #12 open since 15 Dec, 10:00 AM"}) {
    SCOPED_TRACE(text);
    Row row(QString::fromUtf8(text));
    QFont font = row.label->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);  // widths that are not whole pixels
    row.label->setFont(font);
    // Asked for after the font is set. The hint has to round up: a text 150.4 pixels wide in a
    // label of 150 would lose its end.
    row.setWidth(row.label->sizeHint().width());
    EXPECT_FALSE(row.label->isElided()) << row.label->text().toStdString();
  }
}

}  // namespace
}  // namespace morvado
