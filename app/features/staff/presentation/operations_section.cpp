/*
 * Builds a column of settings rows that lead to the shop's operation pages, plus a switch for
 * shift management. Clicks only push a page or write a provider; what the rows show comes back
 * through refresh, which reads the providers again whenever one of the three it depends on
 * changes. The rows so stay in step with changes made elsewhere.
 */
#include "features/staff/presentation/operations_section.h"

#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "features/settings/presentation/settings_navigation.h"
#include "core/widgets/settings_tiles.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

OperationsSection::OperationsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // The subtitle is left empty here because refresh writes it from the PIN login state.
  staff_ = addLink(QStringLiteral("badge"), QStringLiteral("Staff & PIN login"), QString(), QStringLiteral("/staff"));
  column->addWidget(staff_);
  column->addWidget(new Divider(this));
  column->addWidget(addLink(QStringLiteral("how_to_reg"), QStringLiteral("Staff attendance"),
                            QStringLiteral("Clock in / out with PIN, daily marking, monthly register and salary"),
                            QStringLiteral("/attendance")));
  column->addWidget(new Divider(this));
  shifts_ = new SwitchTile(QStringLiteral("schedule"), QStringLiteral("Shift management"),
                           QStringLiteral("Opening cash float, closing count and cash variance per shift."), this);
  column->addWidget(shifts_);
  connect(shifts_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(shiftManagementEnabledProvider)->set(on)); });
  openShifts_ = addLink(QStringLiteral("point_of_sale"), QStringLiteral("Open shifts screen"),
                        QStringLiteral("Open / close the current shift and see history"), QStringLiteral("/shifts"));
  column->addWidget(openShifts_);
  // Titles and subtitles are read as UTF-8 because of characters such as the long dash in the
  // Expenses row; icon names and routes are plain ASCII, for which Latin-1 is enough.
  const struct {
    const char* icon;
    const char* title;
    const char* subtitle;
    const char* route;
  } rows[] = {
      {"receipt", "Expenses", "Record rent, salary, utilities — one-off or recurring", "/expenses"},
      {"inventory_2", "Stock management", "Stock in / out, damage, physical count, history and reordering", "/stock"},
      {"local_shipping", "Suppliers & purchases", "Supplier details, purchase orders, payments and dues", "/suppliers"},
      {"account_balance", "GST invoicing & returns", "Invoice series, CGST/SGST/IGST on receipts, GSTR-1 / GSTR-3B",
       "/gst-filing"},
  };
  for (const auto& row : rows) {
    column->addWidget(new Divider(this));
    column->addWidget(addLink(QString::fromLatin1(row.icon), QString::fromUtf8(row.title), QString::fromUtf8(row.subtitle),
                              QString::fromLatin1(row.route)));
  }
  refresh();
  // The callbacks capture this, so the subscriptions must end with the widget.
  keepUntilDestroyed(this, container_.listen(staffLoginEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(canManageProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shiftManagementEnabledProvider, [this](bool) { refresh(); }));
}

LinkTile* OperationsSection::addLink(const QString& icon, const QString& title, const QString& subtitle,
                                     const QString& route) {
  auto* tile = new LinkTile(icon, title, subtitle, this);
  // route is copied into the lambda: the reference would point to a temporary that is gone by the
  // time of the click.
  connect(tile, &OptionTile::clicked, this, [this, route] { pushSettingsPage(container_, route); });
  return tile;
}

QStringList OperationsSection::rowTitles() const {
  QStringList titles;
  for (const QObject* child : children()) {
    const auto* row = qobject_cast<const QWidget*>(child);
    // isHidden asks about the row alone, not its parents, so rows still count while the page
    // around them is hidden. With shift management off, refresh has hidden the shifts link and its
    // title is left out. The layout is a child too, but no widget, so the cast drops it.
    if (!row || row->isHidden() || qobject_cast<const Divider*>(row)) continue;
    if (const auto* title = row->findChild<QLabel*>(QStringLiteral("title"))) titles.push_back(title->text());
  }
  return titles;
}

void OperationsSection::refresh() {
  const bool pinLogin = container_.read(staffLoginEnabledProvider);
  staff_->setSubtitle(pinLogin ? QStringLiteral("On — bills record who billed them")
                               : QStringLiteral("Off — add staff and require a PIN to use the register"));
  const bool shifts = container_.read(shiftManagementEnabledProvider);
  shifts_->setChecked(shifts);
  shifts_->setSwitchEnabled(!pinLogin || container_.read(canManageProvider));
  openShifts_->setVisible(shifts);
}

}  // namespace morvado
