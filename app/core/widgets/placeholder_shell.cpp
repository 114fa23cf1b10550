/*
 * Stacks a location line over the page area, which takes the remaining height; setLocation keeps
 * the stored path and the label in step.
 */
#include "core/widgets/placeholder_shell.h"

#include <QVBoxLayout>

namespace morvado {

PlaceholderShell::PlaceholderShell(const QString& path, QWidget* pageArea, QWidget* parent)
    : ShellFrame(parent), locationLabel_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(locationLabel_);
  layout->addWidget(pageArea, 1);
  setLocation(path);
}

void PlaceholderShell::setLocation(const QString& path) {
  location_ = path;
  locationLabel_->setText(path);
}

}  // namespace morvado
