/*
 * Gathers label texts from all descendants of the root, at any depth, skipping icons because a
 * MaterialIcon is itself found as a QLabel.
 */
#include "features/kitchen/presentation/label_texts.h"

#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"

#include <QLabel>

namespace morvado {

QStringList labelTexts(const QWidget* root) {
  QStringList texts;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (qobject_cast<const MaterialIcon*>(label)) continue;
    const auto* elided = qobject_cast<const ElidedLabel*>(label);
    texts << (elided ? elided->fullText() : label->text());
  }
  return texts;
}

}  // namespace morvado
