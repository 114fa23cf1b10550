// A settings screen on a fresh folder, shown offscreen with the app's snack
// bar over it, so a test reads what the owner would see.
#pragma once

#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

namespace morvado::testing {

inline constexpr std::chrono::seconds kSpawnedTasksTeardownLimit{5};

class SettingsScreenFixture {
 public:
  explicit SettingsScreenFixture(std::vector<ProviderOverride> more = {}) : container(overridesWith(std::move(more))) {
    host.resize(1200, 800);
    SnackBarMessenger::install(&host, clock);
  }

  // What a screen spawned reads the container's services after its awaits, so the screens go first and what
  // they started ends before the container does (bounded, for a task that waits on the fake clock).
  ~SettingsScreenFixture() {
    qDeleteAll(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const QDeadlineTimer deadline(kSpawnedTasksTeardownLimit);
    while (spawnedTasksRunning() > 0 && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  // Shows `screen` as the host's only content.
  template <class Screen>
  Screen* show(Screen* screen) {
    screen->setParent(&host);
    screen->resize(host.size());
    host.show();
    screen->show();
    return screen;
  }

  void loadProfile() { runTaskToCompletion(container.notifier(shopProfileProvider)->loaded()); }

  QString snackBarText() const {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }

  // The dialog of that name open over the host, or null.
  QDialog* dialog(const QString& name) const { return host.findChild<QDialog*>(name); }

  // By the label as the button shows it ("&&" is one "&", a single "&" marks a shortcut).
  static void press(QDialog* dialog, const QString& button) {
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
      if (shownLabel(candidate) == button) return candidate->click();
    }
    ADD_FAILURE() << "no button " << button.toStdString();
  }

  static QString shownLabel(const QPushButton* button) {
    QString label = button->text();
    label.replace(QStringLiteral("&&"), QChar(1));
    label.remove(QLatin1Char('&'));
    return label.replace(QChar(1), QLatin1Char('&'));
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  ProviderContainer container;
  QWidget host;

 private:
  std::vector<ProviderOverride> overridesWith(std::vector<ProviderOverride> more) const {
    std::vector<ProviderOverride> all = folder.overrides();
    all.push_back(clockProvider.overrideWithValue(clock));
    for (ProviderOverride& o : more) all.push_back(std::move(o));
    return all;
  }
};

}  // namespace morvado::testing
