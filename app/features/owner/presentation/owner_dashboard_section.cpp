/*
 * Builds the sharing switch, a status line and the two buttons, and keeps them in step with three
 * providers: the enabled setting, the last upload time and the last error. A click on the switch
 * only writes the setting; the listeners then call refresh(), which reads all three again and
 * redraws from them. A manual upload runs as a coroutine that may outlast the widget.
 */
#include "features/owner/presentation/owner_dashboard_section.h"

#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/theme_roles.h"
#include "core/providers/core_providers.h"
#include "features/owner/data/owner_dashboard_page.h"
#include "features/owner/data/owner_dashboard_settings.h"
#include "features/owner/data/owner_dashboard_sync.h"
#include "core/widgets/settings_tiles.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

OwnerDashboardSection::OwnerDashboardSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  share_ = new SwitchTile(QStringLiteral("insights"), QStringLiteral("Share live summary"),
                          QStringLiteral("Every few minutes this register sends today's sales, payment split, running "
                                         "tables, low stock and recent bill numbers (no customer names or phones). Open "
                                         "the Dashboard on the Morvado website and sign in with this shop's cloud account "
                                         "to see it."),
                          this);
  column->addWidget(share_);
  // A slot cannot wait for a coroutine, so the change is spawned and runs on its own.
  connect(share_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(ownerDashboardEnabledProvider)->set(on)); });
  status_ = new QLabel(this);
  column->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  sync_ = new QPushButton(QStringLiteral("Sync now"), this);
  setButtonKind(sync_, ButtonKind::outlined);
  buttons->addWidget(sync_);
  auto* open = new QPushButton(QStringLiteral("Open owner dashboard"), this);
  setButtonKind(open, ButtonKind::outlined);
  // Without the maker's web site the button would lead nowhere.
  open->setHidden(!ownerDashboardPage(*container_.read(preferencesProvider)));
  buttons->addWidget(open);
  buttons->addStretch();
  column->addLayout(buttons);
  // The task gets a QPointer and the container, not this, because the section may be closed during
  // the upload.
  connect(sync_, &QPushButton::clicked, this, [this] { spawn(syncNow(QPointer(this), &container_)); });
  // Looks the address up again on each click, so nothing opens if it is no longer set by then.
  connect(open, &QPushButton::clicked, this, [this] {
    // What the browser makes of it is its own business.
    if (const std::optional<QUrl> page = ownerDashboardPage(*container_.read(preferencesProvider))) {
      QDesktopServices::openUrl(*page);
    }
  });
  // Fills the status line once by hand, so it has text before a provider changes.
  refresh();
  // The callbacks capture this, so the subscriptions have to end with the widget.
  keepUntilDestroyed(this, container_.listen(ownerDashboardEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(ownerDashboardLastSyncProvider, [this](const auto&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(ownerDashboardErrorProvider, [this](const auto&) { refresh(); }));
}

QString OwnerDashboardSection::statusText() const { return status_->text(); }

// The order of the cases decides the text: "Off" wins over an error, and an error hides the time
// of an earlier success.
void OwnerDashboardSection::refresh() {
  const bool enabled = container_.read(ownerDashboardEnabledProvider);
  const std::optional<QString> error = container_.read(ownerDashboardErrorProvider);
  const std::optional<QDateTime> lastSync = container_.read(ownerDashboardLastSyncProvider);
  share_->setChecked(enabled);
  sync_->setEnabled(enabled);
  QString text;
  if (!enabled) {
    text = QStringLiteral("Off");
  } else if (error) {
    text = QStringLiteral("Last upload failed: ") + *error;
  } else if (!lastSync) {
    text = QStringLiteral("Waiting for the first upload…");
  } else {
    // With "AP" the hours run to 12, so 14:05 reads 02:05 PM.
    text = QStringLiteral("Last updated ") + lastSync->toLocalTime().toString(QStringLiteral("hh:mm AP"));
  }
  status_->setText(text);
  status_->setStyleSheet(error ? QStringLiteral("font-size: 12px; color: #C62828;") : QStringLiteral("font-size: 12px;"));
}

// Static, so nothing after the wait relies on a live section. The container is used on both sides
// of it and must outlive the upload.
Task<void> OwnerDashboardSection::syncNow(QPointer<OwnerDashboardSection> self, ProviderContainer* container) {
  const bool uploaded = co_await container->read(ownerDashboardSyncProvider)->syncNow();
  if (!self) co_return;
  const std::optional<QString> error = container->read(ownerDashboardErrorProvider);
  // An upload can be refused without an error, for example while another push is running; the text
  // is then "Not uploaded".
  showAppSnackBar(uploaded ? QStringLiteral("Owner dashboard updated") : error.value_or(QStringLiteral("Not uploaded")),
                  uploaded ? kSnackBarGreen : QColor(0x32, 0x32, 0x32), std::chrono::seconds(4));
}

}  // namespace morvado
