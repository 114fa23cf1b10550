#include "features/dashboard/presentation/shell_layout/shell_page_background.h"

#include "core/widgets/app_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace morvado {

ShellPageBackground::ShellPageBackground(QWidget* page, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("shellPageBackground"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
}

void ShellPageBackground::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDarkAt(this);
  const ThemeData& theme = AppTheme::themeFor(dark);
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, AppTheme::primaryTint(dark, {.light = 0.05, .dark = 0.08}));
  gradient.setColorAt(0.5, Qt::transparent);
  QColor corner = theme.secondary;
  corner.setAlphaF(dark ? 0.08f : 0.05f);
  gradient.setColorAt(1, corner);
  QPainter painter(this);
  painter.fillRect(rect(), theme.background);
  painter.fillRect(rect(), gradient);
}

}  // namespace morvado
