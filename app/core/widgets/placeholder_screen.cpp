/*
 * Lays out a bold title with one "name: value" line per argument below it, in the order given, and
 * keeps both for reading back.
 */
#include "core/widgets/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

PlaceholderScreen::PlaceholderScreen(const QString& title, Arguments arguments, QWidget* parent)
    : QWidget(parent), title_(title), arguments_(std::move(arguments)) {
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(title_, this);
  heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  layout->addWidget(heading);
  for (const auto& [name, value] : arguments_) {
    layout->addWidget(new QLabel(name + QStringLiteral(": ") + value, this));
  }
  // Takes the spare height, so the lines stay together at the top.
  layout->addStretch();
}

}  // namespace morvado
