/*
 * Shows a heading, a short note and a button that opens the team management page; it keeps no
 * state and reads no settings itself.
 */
#include "features/settings/presentation/team_section.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_routes.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

TeamSection::TeamSection(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->addWidget(new MaterialIcon(QStringLiteral("groups"), 24, IconStyle::outlined, this));
  auto* texts = new QVBoxLayout;
  texts->addWidget(sectionHeading(QStringLiteral("Team management"), this));
  texts->addWidget(sectionNote(QStringLiteral("Open the team hub for devices and company access."), this));
  row->addLayout(texts, 1);
  column->addLayout(row);
  auto* open = new QPushButton(QStringLiteral("Open team management"), this);
  setButtonKind(open, ButtonKind::outlined);
  column->addWidget(open);
  // The container is captured by reference and used at each click, so it has to outlive this
  // widget. The location is worked out at the click, not when the section is built. The connection
  // ends with the section.
  connect(open, &QPushButton::clicked, this, [&container] { pushSettingsPage(container, teamManagementLocation()); });
}

}  // namespace morvado
