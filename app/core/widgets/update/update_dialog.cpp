/*
 * Offers an available update in a window-modal dialog and leads to either the one-click
 * installation or the download page. maybeShowUpdateDialog() decides whether to ask,
 * showUpdateDialog() opens the dialog and waits for it to close, and the dialog keeps itself
 * current by passing each notifier state to refresh(). Its update button chooses the path by
 * whether the state has an installer address. The work behind the buttons runs in spawned
 * coroutines that may continue after the dialog has gone, so they own copies or guarded pointers.
 */
#include "core/widgets/update/update_dialog.h"

#include "core/services/url_launcher.h"
#include "core/utils/completer.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/update/windows_update_flow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr int kUpdateDialogWidth = 420;
const QColor kUpdateWarningRed{0xC6, 0x28, 0x28};

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Creates the widgets with their fixed texts; whatever depends on the update is filled in by
// refresh(). The notifier is passed in separately from the container, so the dialog can display a
// prepared state.
UpdateDialog::UpdateDialog(std::shared_ptr<UpdateNotifier> updates, ProviderContainer* container, QWidget* parent)
    : QDialog(parent), updates_(std::move(updates)), container_(container) {
  setObjectName(QStringLiteral("updateDialog"));
  setWindowTitle(QStringLiteral("Update Available"));
  setFixedWidth(kUpdateDialogWidth);
  auto* column = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  header->addWidget(new MaterialIcon(QStringLiteral("system_update"), 28, IconStyle::outlined, this), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Update Available"), this);
  setTextStyle(title, TextStyle::titleMedium);
  versions_ = new QLabel(this);
  versions_->setObjectName(QStringLiteral("updateVersions"));
  titles->addWidget(title);
  titles->addWidget(versions_);
  header->addLayout(titles, 1);
  required_ = new QLabel(QStringLiteral("Required"), this);
  required_->setStyleSheet(QStringLiteral("QLabel { color: white; background: #C62828; border-radius: 8px; padding: 2px 8px; }"));
  header->addWidget(required_, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* whatsNew = new QLabel(QStringLiteral("What's new"), this);
  setTextStyle(whatsNew, TextStyle::titleSmall);
  column->addWidget(whatsNew);
  notes_ = wrapped(QString(), this);
  notes_->setObjectName(QStringLiteral("updateNotes"));
  notes_->setFrameShape(QFrame::StyledPanel);
  notes_->setMargin(8);
  column->addWidget(notes_);
  auto* install = new QHBoxLayout;
  install->addWidget(new MaterialIcon(QStringLiteral("desktop_windows"), 20, IconStyle::outlined, this), 0, Qt::AlignTop);
  install->addWidget(wrapped(QStringLiteral("Download the Windows installer, then quit Morvado and install the new version."), this), 1);
  column->addLayout(install);
  warning_ = wrapped(QStringLiteral("This update is required to continue using Morvado."), this);
  warning_->setStyleSheet(QStringLiteral("QLabel { color: #C62828; }"));
  column->addWidget(warning_);

  column->addStretch(1);
  auto* buttons = new QHBoxLayout;
  later_ = new QPushButton(QStringLiteral("Later"), this);
  later_->setObjectName(QStringLiteral("updateLaterButton"));
  setButtonKind(later_, ButtonKind::outlined);
  update_ = new QPushButton(this);
  update_->setObjectName(QStringLiteral("updateNowButton"));
  setButtonKind(update_, ButtonKind::filled);
  buttons->addWidget(later_, 1);
  buttons->addWidget(update_, 1);
  column->addLayout(buttons);

  connect(later_, &QPushButton::clicked, this, [this] {
    // The dialog closes without waiting for the dismissal to finish. The coroutine takes its own
    // share of the notifier as a parameter, because the lambda's closure and the dialog may both
    // be gone before it resumes.
    spawn([](std::shared_ptr<UpdateNotifier> updates) -> Task<void> {
      try {
        co_await updates->dismissUpdate();
      } catch (const std::exception&) {
        // The prompt comes again at the next start.
      }
    }(updates_));
    accept();
  });
  connect(update_, &QPushButton::clicked, this, [this] {
    const UpdateState state = updates_->state();
    // The parent serves as context for the installation because this dialog closes first. Without
    // a parent the pointer is null and runWindowsUpdate() returns at once.
    const QPointer<QWidget> opener(parentWidget());
    if (!state.installerUrl.isEmpty()) {
      // Closing comes before the flow starts, so its progress dialog does not open behind or on
      // top of this one. accept() also works for a mandatory update, since the override blocks
      // reject() alone.
      accept();
      spawn(runWindowsUpdate(opener, container_));
      return;
    }
    // Here the dialog stays open while the browser is asked, and serves as the context for error
    // messages. The state is copied, so the address and the mandatory flag belong to the same
    // offer even if the notifier changes meanwhile.
    spawn([](QPointer<UpdateDialog> self, ProviderContainer* container, UpdateState shown) -> Task<void> {
      co_await openUpdateDownloadUrl(QPointer<QWidget>(self.data()), container, shown.downloadUrl);
      // A mandatory dialog remains after the page has been requested, so the user can press the
      // button again.
      if (self && !shown.mandatory) self->accept();
    }(QPointer(this), container_, state));
  });
  // Subscribed and filled last, because refresh() uses the labels and buttons created above.
  watch_ = updates_->addListener([this](const UpdateState& state) { refresh(state); });
  refresh(updates_->state());
}

// Writes both outcomes of every condition, so an update that becomes mandatory while the dialog is
// open loses "Later" and gains the warning. The version line reads like "v1.4.2 → v1.5.0", and
// empty notes get a general sentence.
void UpdateDialog::refresh(const UpdateState& state) {
  versions_->setText(QStringLiteral("v") + state.currentVersion + QStringLiteral(" → v") + state.latestVersion);
  required_->setVisible(state.mandatory);
  warning_->setVisible(state.mandatory);
  notes_->setText(state.notes.isEmpty() ? QStringLiteral("Bug fixes and improvements.") : state.notes);
  later_->setVisible(!state.mandatory);
  update_->setText(state.installerUrl.isEmpty() ? QStringLiteral("Download for Windows") : QStringLiteral("Update now"));
}

// QDialog sends both Escape and the window's close button here, so this one test covers both. It
// reads the live state instead of a flag stored at opening.
void UpdateDialog::reject() {
  if (!updates_->state().mandatory) QDialog::reject();
}

// Finishes when the dialog closes, whichever button was used; the choice itself is not returned.
// Work started by a button may still be running then.
Task<void> showUpdateDialog(QWidget* parent, ProviderContainer* container) {
  auto* dialog = new UpdateDialog(container->notifier(updateProvider), container, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  Completer<void> closed;
  // The task is taken and the signal connected before open(), so closing cannot be missed. The
  // lambda holds its own copy of the completer.
  Task<void> done = closed.task();
  QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed.complete(); });
  // open() returns at once, and the coroutine waits without a nested event loop as exec() would
  // run.
  dialog->open();
  co_await std::move(done);
}

Task<void> maybeShowUpdateDialog(QWidget* parent, ProviderContainer* container) {
  const UpdateState state = container->notifier(updateProvider)->state();
  // A put-off update stays quiet here, whereas showUpdateDialog() makes no such test and opens
  // regardless.
  if (!state.updateAvailable || state.dismissed || parent == nullptr) co_return;
  co_await showUpdateDialog(parent, container);
}

// The address is taken by value because it is needed again after the suspension, for the error
// message. The context only decides whether a message may be shown; the page is opened even if it
// is gone.
Task<bool> openUpdateDownloadUrl(QPointer<QWidget> context, ProviderContainer* container, QString url) {
  const QUrl parsed(url, QUrl::StrictMode);
  // "downloads.example/setup" parses as a valid relative address but has no scheme, so it is
  // refused before the launcher is called.
  if (!parsed.isValid() || parsed.scheme().isEmpty()) {
    if (context) showAppSnackBar(QStringLiteral("Invalid download link. Try again from Settings."), kUpdateWarningRed, std::chrono::seconds(4));
    co_return false;
  }
  const bool opened = co_await container->read(urlLauncherProvider)->openExternal(url);
  if (!opened && context) {
    showAppSnackBar(QStringLiteral("Could not open download page.\n") + url, kUpdateWarningRed, std::chrono::seconds(4));
  }
  co_return opened;
}

namespace {

// The dialog as an announcement of 1.5.0 shows it.
class ShotUpdateAnnouncement : public UpdateNotifier {
 public:
  // With installerUrl set and mandatory left alone, the picture shows the "Update now" wording.
  ShotUpdateAnnouncement() {
    UpdateState state;
    state.updateAvailable = true;
    state.currentVersion = QString::fromLatin1(build::kAppVersion);
    state.latestVersion = QStringLiteral("1.5.0");
    state.notes = QStringLiteral("Faster billing on busy counters.\nGST invoices on A4 with the shop logo.");
    state.installerUrl = QStringLiteral("https://downloads.example/Morvado-1.5.0-windows-setup.exe");
    setState(state);
  }
};

const ShotRegistration kUpdateDialogShot{"update-dialog", [](ProviderContainer& container) -> QWidget* {
  return new UpdateDialog(std::make_shared<ShotUpdateAnnouncement>(), &container);
}};

}  // namespace

}  // namespace morvado
