/*
 * Lays out one row: a green glyph, a stretching column of texts and the caller's action widgets.
 * Everything is set in the constructor, so a changed name or status needs a new card.
 */
#include "features/hardware/presentation/connected_device_card.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {
// The same green as the border colour in the style sheet below; change both together.
const QColor kConnectedGreen{0x2E, 0x7D, 0x32};
}  // namespace

ConnectedDeviceCard::ConnectedDeviceCard(const QString& icon, const QString& name,
                                         const std::optional<QString>& statusLine, const QList<QWidget*>& actions,
                                         QWidget* parent)
    : QFrame(parent) {
  // The name limits the border rule to this frame; an unscoped rule would also draw borders around
  // the child labels.
  setObjectName(QStringLiteral("connectedDeviceCard"));
  setStyleSheet(QStringLiteral("#connectedDeviceCard { border: 1px solid #2E7D32; border-radius: 12px; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 8, 10);
  auto* glyph = new MaterialIcon(icon, 28, IconStyle::filled, this);
  glyph->setColor(kConnectedGreen);
  row->addWidget(glyph);
  auto* texts = new QVBoxLayout;
  auto* header = new QLabel(QStringLiteral("Connected Device"), this);
  setTextStyle(header, TextStyle::labelSmall);
  texts->addWidget(header);
  auto* title = new QLabel(name, this);
  setTextStyle(title, TextStyle::titleSmall);
  texts->addWidget(title);
  if (statusLine) {
    auto* status = new QLabel(*statusLine, this);
    setTextStyle(status, TextStyle::bodySmall);
    texts->addWidget(status);
  }
  row->addLayout(texts, 1);
  // Adding the actions to the row makes them children of the card, which then deletes them.
  for (QWidget* action : actions) row->addWidget(action);
}

}  // namespace morvado
