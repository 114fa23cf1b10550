// The small outlined buttons of the reports screen's header (the range, the view buttons, the export menu) and of
// the bill history's page buttons: at least 30 px high, 8 px corners, a thin border, 12 px medium text. A view
// button that is on is drawn in the accent colour.
//
//   auto* history = compactOutlinedButton(QStringLiteral("History"), QStringLiteral("history"), palette, dark, this);
//   styleCompactOutlined(history, palette, dark, /*highlighted=*/true);
#pragma once

#include "features/reports/presentation/report_widgets.h"

#include <QString>

class QPushButton;
class QWidget;

namespace morvado {

// `icon` empty: no icon; `text` empty: an icon-only button.
QPushButton* compactOutlinedButton(const QString& text, const QString& icon, const ReportPalette& palette, bool dark,
                                   QWidget* parent);
void styleCompactOutlined(QPushButton* button, const ReportPalette& palette, bool dark, bool highlighted = false);

}  // namespace morvado
