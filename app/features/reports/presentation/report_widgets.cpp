/*
 * Builds the widgets that the report tabs have in common. A palette chosen for dark or light is
 * handed to the builders, which copy its colours into the widgets as they make them, so a theme
 * change shows only once the widgets are built again. Tiles put their content into the body layout
 * of a card; tables lay theirs out in a grid inside a scroll area. Both draw their text through
 * reportLabel(), and Qt's parent links own what is made here.
 */
#include "features/reports/presentation/report_widgets.h"

#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

ReportPalette ReportPalette::of(bool dark) {
  if (dark) {
    // The border is white at 13 of 255, about 5 %, so it lightens whatever surface lies under it;
    // the light palette does the same with black.
    return {.background = QColor(0x12, 0x13, 0x20),
            .surface = QColor(0x1A, 0x1C, 0x2E),
            .border = QColor(255, 255, 255, 13),
            .text = QColor(0xE2, 0xE8, 0xF0),
            .secondary = QColor(0x94, 0xA3, 0xB8),
            .accent = QColor(0x9B, 0xA3, 0xFF)};
  }
  return {.background = QColor(0xF6, 0xF6, 0xF8),
          .surface = Qt::white,
          .border = QColor(0, 0, 0, 13),
          .text = QColor(0x0F, 0x10, 0x1A),
          .secondary = QColor(0x55, 0x5A, 0x91),
          .accent = QColor(0x1A, 0x22, 0x7F)};
}

ReportCard::ReportCard(const ReportPalette& palette, const QString& title, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("reportCard"));
  // The #reportCard selector keeps the border on the card itself: QLabel is a QFrame too, and a
  // plain QFrame rule would box the labels inside. The border is written with its alpha
  // ("#0dffffff" in dark), which a plain name() would drop, leaving a solid line.
  setStyleSheet(QStringLiteral("QFrame#reportCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                    .arg(palette.surface.name(), palette.border.name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);
  if (!title.isEmpty()) {
    QLabel* heading = reportLabel(title, 18, 700, palette.text, this);
    heading->setObjectName(QStringLiteral("reportCardTitle"));
    column->addWidget(heading);
    column->addWidget(new Divider(this));
  }
  // The body is a layout of its own below the title and divider, so callers add to it without
  // knowing whether there is a title. It takes the height left over.
  body_ = new QVBoxLayout;
  body_->setSpacing(8);
  column->addLayout(body_, 1);
}

QString reportRgba(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  // HexArgb puts the alpha first, the order in which Qt style sheets read eight digits.
  return color.name(QColor::HexArgb);
}

// A font and a colour of its own, not a style sheet: the tables build these by the hundred, and a sheet per label
// is parsed and matched again for each one.
QLabel* reportLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font;  // only its size and weight are its own; the rest comes from where it is shown
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Weight(weight));
  label->setFont(font);
  // Only one role is set, so the other colours still come from the parent.
  QPalette colours;
  colours.setColor(QPalette::WindowText, color);
  label->setPalette(colours);
  return label;
}

QWidget* reportKpiTile(const ReportPalette& palette, const QString& icon, const QString& label, const QString& value,
                       bool isText, QWidget* parent) {
  auto* tile = new ReportCard(palette, {}, parent);
  // The card's style rule is tied to this name; under another name the tile would lose its surface
  // and border.
  tile->setObjectName(QStringLiteral("reportCard"));
  tile->setProperty("kpiLabel", label);
  auto* badge = new QLabel(tile);
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  badge->setPixmap(materialIcon(icon, 20, IconStyle::outlined, palette.accent).pixmap(20, 20));
  badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; border: none;")
                           .arg(reportRgba(palette.accent, 0.10)));
  tile->body()->addWidget(badge);
  // The stretch takes the spare height, which holds the badge at the top and the label and value
  // at the bottom.
  tile->body()->addStretch();
  QLabel* name = reportLabel(label, 14, 400, palette.secondary, tile);
  name->setWordWrap(true);
  tile->body()->addWidget(name);
  QLabel* shown = reportLabel(value, isText ? 18 : 24, 700, palette.text, tile);
  shown->setObjectName(QStringLiteral("reportKpiValue"));
  tile->body()->addWidget(shown);
  return tile;
}

QWidget* reportTable(const ReportPalette& palette, const QStringList& headers,
                     const std::vector<std::vector<ReportCell>>& rows, int gap, QWidget* parent,
                     const ReportTableLook& look) {
  // Has no parent until the scroll area takes it over in setWidget() below.
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("reportTable"));
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(gap);
  layout->setVerticalSpacing(10);
  const auto alignment = [&look](int column) {
    return (look.numericColumns.count(column) > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  };
  if (look.tintedHeading) {
    // Laid first, so the headings are drawn over it.
    auto* tint = new QWidget(grid);
    tint->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(reportRgba(palette.accent, 0.06)));
    layout->addWidget(tint, 0, 0, 1, static_cast<int>(headers.size()));
  }
  for (int c = 0; c < headers.size(); ++c) {
    QLabel* heading = reportLabel(headers[c], 12, 700, palette.secondary, grid);
    // The 8 px above and below make the heading row taller, and with it the tint, which fills that
    // row.
    if (look.tintedHeading) heading->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(heading, 0, c, alignment(c));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const ReportCell& cell = rows[r][c];
      // A widget function that returns null falls back to the text label.
      QWidget* shown = cell.widget ? cell.widget() : nullptr;
      // Two pointers because an icon needs a wrapper: `placed` goes into the grid, while `shown`
      // carries the object name and the properties by which a cell is found.
      QWidget* placed = shown;
      if (!shown) {
        const QColor colour = cell.color.isValid() ? cell.color : palette.text;
        QLabel* label = reportLabel(cell.text, 13, cell.weight, colour, grid);
        if (cell.italic) {
          QFont font = label->font();
          font.setItalic(true);
          // label->font() returns the font with its inherited parts filled in. The mask marks only
          // size, weight and style as set here, so the family still follows the parent.
          font.setResolveMask(QFont::SizeResolved | QFont::WeightResolved | QFont::StyleResolved);
          label->setFont(font);
        }
        if (cell.badge.isValid()) {
          label->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 8px;")
                                   .arg(reportRgba(cell.badge, 0.10)));
        }
        shown = label;
        placed = label;
        if (!cell.icon.isEmpty()) {
          placed = new QWidget(grid);
          auto* row = new QHBoxLayout(placed);
          row->setContentsMargins(0, 0, 0, 0);
          row->setSpacing(6);
          auto* glyph = new MaterialIcon(cell.icon, 16, IconStyle::outlined, placed);
          glyph->setColor(colour);
          row->addWidget(glyph);
          label->setParent(placed);
          row->addWidget(label);
        }
      }
      placed->setParent(grid);
      shown->setObjectName(QStringLiteral("reportCell"));
      // Counted from 0 over the data rows; in the grid the same row sits one lower, below the
      // headings.
      shown->setProperty("row", static_cast<int>(r));
      shown->setProperty("column", static_cast<int>(c));
      if (!cell.icon.isEmpty()) shown->setProperty("icon", cell.icon);
      layout->addWidget(placed, static_cast<int>(r) + 1, static_cast<int>(c), alignment(static_cast<int>(c)));
    }
  }
  // An empty column after the last heading takes the spare width, so the real columns stay at
  // their natural width. With 3 headings that is column 3, so rows must not have more cells than
  // there are headings.
  layout->setColumnStretch(static_cast<int>(headers.size()), 1);
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent without a style sheet: one on the table would be matched again for each of its cells.
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(grid);
  // Must follow setWidget(), which switches the fill on for the widget it is given.
  grid->setAutoFillBackground(false);
  // The vertical bar is off, so the whole table has to fit: a grid 200 px high asks for 218, the
  // extra 18 leaving room for the sideways scroll bar.
  scroll->setMinimumHeight(grid->sizeHint().height() + 18);
  return scroll;
}

}  // namespace morvado
