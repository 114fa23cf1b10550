// The pieces the reports screen's tabs share: its colours, the report card, the
// KPI tile and the sideways-scrolling table of labels.
//
//   ReportPalette palette = ReportPalette::of(isDark);
//   auto* card = new ReportCard(palette, QStringLiteral("Top selling items"), parent);
//   card->body()->addWidget(reportTable(palette, {"#", "Item"}, rows, 40));
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace morvado {

struct ReportPalette {
  QColor background;
  QColor surface;
  QColor border;
  QColor text;
  QColor secondary;
  QColor accent;
  static inline const QColor good{0x38, 0xA1, 0x69};
  static inline const QColor warning{0xED, 0x89, 0x36};
  static inline const QColor bad{0xE5, 0x3E, 0x3E};

  static ReportPalette of(bool dark);
};

// A surface with 16 px corners; with a title, a title row and a divider above its body.
class ReportCard : public QFrame {
 public:
  ReportCard(const ReportPalette& palette, const QString& title, QWidget* parent = nullptr);
  QVBoxLayout* body() const { return body_; }

 private:
  QVBoxLayout* body_;
};

QLabel* reportLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);
// The colour at that opacity, as a style sheet takes it ("#1a1a227f").
QString reportRgba(QColor color, double opacity);

// Icon on an accent tint at the top, the label and the value at the bottom.
QWidget* reportKpiTile(const ReportPalette& palette, const QString& icon, const QString& label, const QString& value,
                       bool isText, QWidget* parent = nullptr);

// One cell of a report table: its text, and how it stands out.
struct ReportCell {
  QString text;
  int weight = 400;
  QColor color{};  // the palette's text colour when not valid
  QColor badge{};  // drawn on a 10 % tint of this colour when valid
  bool italic = false;
  QString icon{};                      // a small icon before the text when given
  std::function<QWidget*()> widget{};  // drawn in place of the text when given
};

struct ReportTableLook {
  std::set<int> numericColumns{};  // right-aligned, heading included
  bool tintedHeading = false;
};

// Headers and rows in a grid, `gap` px between columns, scrolling sideways when wider than its card.
QWidget* reportTable(const ReportPalette& palette, const QStringList& headers,
                     const std::vector<std::vector<ReportCell>>& rows, int gap, QWidget* parent = nullptr,
                     const ReportTableLook& look = {});

}  // namespace morvado
