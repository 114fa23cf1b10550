/*
 * Builds the backup panel from three cards and keeps what it displays in shown_, which refresh()
 * turns into texts, visibility and enabled states. Clicks and the loads started by the constructor
 * run as coroutines that change shown_ and then call refresh(). They take a QPointer to the panel
 * and a pointer to the container, because the panel can be destroyed while they wait: after an
 * await they test the pointer before touching a member. The work itself is left to the backup
 * service and the scheduler, and the container must outlive all of these tasks.
 */
#include "features/backup/presentation/backup_sync_content.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/services/backup/google_account.h"
#include "core/services/backup/secure_text.h"
#include "core/widgets/device_snack_colors.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/backup/data/backup_scheduler.h"
#include "features/backup/presentation/cloud_account_avatar.h"
#include "core/widgets/settings_tiles.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kRestoreOrange{0xE6, 0x51, 0x00};
const QColor kDisabledGrey{0x9E, 0x9E, 0x9E};

// Gives the button the object name it can be found by and an icon for both states. The warning
// variant, used for the restore buttons, is orange in place of the theme's primary colour.
QPushButton* panelButton(const QString& label, const char* name, const char* icon, QWidget* parent,
                         bool warning = false) {
  auto* button = new QPushButton(label, parent);
  button->setObjectName(QString::fromLatin1(name));
  setButtonKind(button, ButtonKind::outlined);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const QColor tint = warning ? kRestoreOrange : AppTheme::primaryOf(parent);
  // Drawn grey while it cannot be used, icon and text alike.
  QIcon shown;
  shown.addPixmap(materialIcon(QString::fromLatin1(icon), 20, IconStyle::outlined, tint).pixmap(20), QIcon::Normal);
  shown.addPixmap(materialIcon(QString::fromLatin1(icon), 20, IconStyle::outlined, kDisabledGrey).pixmap(20), QIcon::Disabled);
  button->setIcon(shown);
  if (warning) {
    // A plain colour rule would paint the disabled button orange too, so each state gets a rule of
    // its own.
    button->setStyleSheet(QStringLiteral("QPushButton:enabled { color: %1; } QPushButton:disabled { color: %2; }")
                              .arg(kRestoreOrange.name(), kDisabledGrey.name()));
  }
  return button;
}

QLabel* wrappedLine(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// Uses the C locale, so month names stay English whatever the system language: 16:05 on 7 March
// reads "Mar 07, 4:05 PM".
QString scheduledTimeText(const QDateTime& time) {
  return QLocale::c().toString(time, QStringLiteral("MMM dd, h:mm AP"));
}

// Falls from e-mail to display name to a general line, so a signed-in user with neither is still
// told apart from nobody being signed in.
QString accountNameText(const std::optional<CloudUser>& user) {
  if (!user) return QStringLiteral("Not signed in to Morvado cloud");
  if (!user->email.isEmpty()) return user->email;
  if (!user->displayName.isEmpty()) return user->displayName;
  return QStringLiteral("Signed in to Morvado cloud");
}

}  // namespace

// The cards are built before anything listens or loads, because refresh() and showCloudUser() use
// their widgets without a null check.
BackupSyncContent::BackupSyncContent(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("backupSyncContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(sectionHeading(QStringLiteral("1. Local backup"), this));
  column->addWidget(buildLocalCard());
  column->addWidget(sectionHeading(QStringLiteral("Account"), this));
  column->addWidget(buildAccountCard());
  column->addWidget(sectionHeading(QStringLiteral("2. Cloud backup"), this));
  column->addWidget(buildCloudCard());

  languageWatch_ = container_.listen(appLanguageProvider, [this](AppLanguage) { refresh(); });
  accountWatch_ = container_.listen(googleAccountProvider, [this](const std::optional<GoogleAccount>&) {
    // Details of a Drive backup belong to the account that was signed in, so they go when it does;
    // otherwise refresh() would keep showing them to someone signed out.
    if (!container_.notifier(googleAccountProvider)->state()) shown_.driveInfo.reset();
    refresh();
  });
  // Until the sign-in state has come, the service's last word on the user stands.
  cloudUserWatch_ = container_.listen(authStateProvider, [this](const AsyncValue<std::optional<CloudUser>>& state) {
    if (state.hasValue()) showCloudUser(*state.value());
  });
  const auto& cloudUser = container_.read(authStateProvider);
  // Gives the account card a name straight away; when the provider has no value yet, the user
  // known to the service fills in until cloudUserWatch_ brings one.
  showCloudUser(cloudUser.hasValue() ? *cloudUser.value() : container_.read(authServiceProvider)->currentUser());
  const QPointer<BackupSyncContent> self(this);
  spawn(loadCompanyId(self, &container_));
  spawn(loadAccountKeyState(self, &container_));
  spawn(loadSchedulerState(self, &container_));
  spawn(loadCloudInfo(self, &container_));
  // Asked only with an account at hand. getDriveBackupInfo() would otherwise try a silent Google
  // sign-in just because the panel was opened.
  if (container_.notifier(googleAccountProvider)->state()) spawn(loadDriveInfo(self, &container_));
  // Paints the panel from what shown_ holds so far; each load that finishes later calls refresh()
  // again with its own part filled in.
  refresh();
}

// Both buttons start without a label, since their texts depend on the language and refresh() sets
// them again when it changes.
QWidget* BackupSyncContent::buildLocalCard() {
  auto* card = new Card(this);
  auto* layout = new QVBoxLayout(card);
  layout->addWidget(wrappedLine(QStringLiteral("ZIP includes the database, shop settings, product images, branding, and a "
                                               "sales CSV. Restart the app after restore."),
                                card));
  download_ = panelButton(QString(), "downloadBackupButton", "download", card);
  restoreFile_ = panelButton(QString(), "restoreBackupFileButton", "restore", card, true);
  layout->addWidget(download_);
  layout->addWidget(restoreFile_);
  connect(download_, &QPushButton::clicked, this, [this] {
    // The coroutine lambda captures nothing and takes its values as parameters, which are copied
    // into the coroutine's own frame. Captures would live in the temporary lambda object, which is
    // gone after this statement while the backup is still running.
    spawn([](QPointer<BackupSyncContent> self, ProviderContainer* container) -> Task<void> {
      co_await container->read(backupServiceProvider)->createBackup(QPointer<QWidget>(self.data()));
    }(QPointer(this), &container_));
  });
  connect(restoreFile_, &QPushButton::clicked, this, [this] {
    spawn([](QPointer<BackupSyncContent> self, ProviderContainer* container) -> Task<void> {
      co_await container->read(backupServiceProvider)->restoreBackup(QPointer<QWidget>(self.data()));
    }(QPointer(this), &container_));
  });
  return card;
}

// Holds two separate things: the cloud user's name, fed by showCloudUser(), and the company id and
// key, which saveCloudAccount() stores. The key field starts empty even when a key is stored, and
// keyState_ says whether there is one.
QWidget* BackupSyncContent::buildAccountCard() {
  auto* card = new Card(this);
  auto* row = new QHBoxLayout(card);
  avatar_ = new CloudAccountAvatar(container_, card);
  row->addWidget(avatar_, 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  accountName_ = wrappedLine(QString(), card);
  accountName_->setObjectName(QStringLiteral("cloudAccountName"));
  lines->addWidget(accountName_);
  // Tapping the line copies the id.
  companyLine_ = new QPushButton(card);
  companyLine_->setObjectName(QStringLiteral("companyLine"));
  setButtonKind(companyLine_, ButtonKind::text);
  // Stays hidden until showCompany() gets an id that is not empty, so there is no empty line to
  // click and copy.
  companyLine_->hide();
  connect(companyLine_, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(companyId_);
    showAppSnackBar(QStringLiteral("Company ID copied!"), kSnackBarGreen);
  });
  lines->addWidget(companyLine_, 0, Qt::AlignLeft);
  // Linking to the shop's cloud account: the key signs every request to the maker's backup service. It goes to the
  // secure store only and is never shown back.
  lines->addWidget(new QLabel(QStringLiteral("Company ID"), card));
  companyField_ = new QLineEdit(card);
  companyField_->setObjectName(QStringLiteral("companyIdField"));
  lines->addWidget(companyField_);
  lines->addWidget(new QLabel(QStringLiteral("Cloud account key"), card));
  keyField_ = new QLineEdit(card);
  keyField_->setObjectName(QStringLiteral("accountKeyField"));
  keyField_->setEchoMode(QLineEdit::Password);
  // Keeps the typed key out of an input method's composition and suggestions, which the password
  // echo mode alone governs only as a hint.
  keyField_->setAttribute(Qt::WA_InputMethodEnabled, false);
  lines->addWidget(keyField_);
  keyState_ = wrappedLine(QString(), card);
  keyState_->setObjectName(QStringLiteral("accountKeyState"));
  lines->addWidget(keyState_);
  saveAccount_ = new QPushButton(QStringLiteral("Save cloud account"), card);
  saveAccount_->setObjectName(QStringLiteral("saveCloudAccountButton"));
  setButtonKind(saveAccount_, ButtonKind::outlined);
  lines->addWidget(saveAccount_, 0, Qt::AlignLeft);
  connect(saveAccount_, &QPushButton::clicked, this, [this] {
    // The texts are read at the click, so edits made while the save runs do not change what is
    // stored. The id is trimmed, but the key is passed on exactly as typed.
    spawn(saveCloudAccount(QPointer(this), &container_, companyField_->text().trimmed(), keyField_->text()));
  });
  row->addLayout(lines, 1);
  return card;
}

// The destination choice governs the whole card: which panel is on top, what the daily switch says
// and where both a manual and a scheduled backup go.
QWidget* BackupSyncContent::buildCloudCard() {
  auto* card = new Card(this);
  auto* layout = new QVBoxLayout(card);
  layout->addWidget(wrappedLine(QStringLiteral("Choose Morvado cloud or Google Drive, then back up or restore. Scheduled "
                                               "backup uses your selected destination."),
                                card));
  layout->addWidget(new QLabel(QStringLiteral("Backup destination"), card));
  auto* choices = new QHBoxLayout;
  makerChoice_ = new ChoiceButton(QStringLiteral("Morvado"), card);
  makerChoice_->setObjectName(QStringLiteral("makerChoice"));
  driveChoice_ = new ChoiceButton(QStringLiteral("Google Drive"), card);
  driveChoice_->setObjectName(QStringLiteral("driveChoice"));
  // As tall as their text at any width: the card's column must not squeeze them.
  for (ChoiceButton* choice : {makerChoice_, driveChoice_}) {
    choice->setMinimumHeight(choice->sizeHint().height() + 12);
    choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    choices->addWidget(choice);
  }
  layout->addLayout(choices);
  // A click does not move the selection by itself. selectCloudChoice() stores the choice first,
  // and refresh() then marks the button from shown_.
  connect(makerChoice_, &QPushButton::clicked, this,
          [this] { spawn(selectCloudChoice(QPointer(this), &container_, BackupDestination::php)); });
  connect(driveChoice_, &QPushButton::clicked, this,
          [this] { spawn(selectCloudChoice(QPointer(this), &container_, BackupDestination::drive)); });

  destinationPanels_ = new QStackedWidget(card);
  // The order matters: refresh() picks the page by number, 0 for the maker's panel and 1 for
  // Drive.
  destinationPanels_->addWidget(buildMakerPanel());
  destinationPanels_->addWidget(buildDrivePanel());
  layout->addWidget(destinationPanels_);
  layout->addWidget(new Divider(card));

  daily_ = new SwitchTile(QStringLiteral("schedule"), QStringLiteral("Scheduled backup (daily)"), QString(), card);
  daily_->setObjectName(QStringLiteral("dailyBackupSwitch"));
  layout->addWidget(daily_);
  connect(daily_, &SwitchTile::toggled, this, [this](bool on) { spawn(toggleDaily(QPointer(this), &container_, on)); });
  lastScheduled_ = new QLabel(card);
  lastScheduled_->setObjectName(QStringLiteral("lastScheduledLabel"));
  lastScheduled_->setStyleSheet(QStringLiteral("color: #2E7D32;"));
  layout->addWidget(lastScheduled_);
  runScheduled_ = panelButton(QStringLiteral("Run scheduled backup now"), "runScheduledButton", "backup", card);
  layout->addWidget(runScheduled_);
  connect(runScheduled_, &QPushButton::clicked, this, [this] { spawn(runScheduledNow(QPointer(this), &container_)); });
  return card;
}

// The information line and both buttons stand on a page of their own, so the Drive page can
// disable its buttons without affecting these.
QWidget* BackupSyncContent::buildMakerPanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  cloudInfo_ = wrappedLine(QString(), panel);
  cloudInfo_->setObjectName(QStringLiteral("cloudInfoLabel"));
  makerBackup_ = panelButton(QStringLiteral("Backup now"), "makerBackupButton", "upload", panel);
  makerRestore_ = panelButton(QStringLiteral("Restore from Morvado cloud"), "makerRestoreButton", "download", panel, true);
  layout->addWidget(cloudInfo_);
  layout->addWidget(makerBackup_);
  layout->addWidget(makerRestore_);
  connect(makerBackup_, &QPushButton::clicked, this, [this] { spawn(backUpNow(QPointer(this), &container_)); });
  connect(makerRestore_, &QPushButton::clicked, this, [this] {
    spawn([](QPointer<BackupSyncContent> self, ProviderContainer* container) -> Task<void> {
      co_await container->read(backupServiceProvider)->restoreFromAccountCloud(QPointer<QWidget>(self.data()));
    }(QPointer(this), &container_));
  });
  return panel;
}

// Both sign-in buttons are created here, and refresh() shows one of them at a time depending on
// the stored Google account.
QWidget* BackupSyncContent::buildDrivePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* status = new QHBoxLayout;
  driveTitle_ = wrappedLine(QString(), panel);
  driveTitle_->setObjectName(QStringLiteral("driveTitle"));
  signIn_ = new QPushButton(QStringLiteral("Sign in"), panel);
  signIn_->setObjectName(QStringLiteral("googleSignInButton"));
  setButtonKind(signIn_, ButtonKind::filled);
  signOut_ = new QPushButton(QStringLiteral("Sign out"), panel);
  signOut_->setObjectName(QStringLiteral("googleSignOutButton"));
  setButtonKind(signOut_, ButtonKind::text);
  status->addWidget(driveTitle_, 1);
  status->addWidget(signIn_);
  status->addWidget(signOut_);
  layout->addLayout(status);
  driveInfo_ = wrappedLine(QString(), panel);
  driveInfo_->setObjectName(QStringLiteral("driveInfoLabel"));
  layout->addWidget(driveInfo_);
  driveBackup_ = panelButton(QStringLiteral("Backup now"), "driveBackupButton", "upload", panel);
  driveRestore_ = panelButton(QStringLiteral("Restore from Google Drive"), "driveRestoreButton", "download", panel, true);
  layout->addWidget(driveBackup_);
  layout->addWidget(driveRestore_);
  connect(signIn_, &QPushButton::clicked, this, [this] {
    spawn([](QPointer<BackupSyncContent> self, ProviderContainer* container) -> Task<void> {
      const auto account = co_await container->read(backupServiceProvider)->signInToGoogle(QPointer<QWidget>(self.data()));
      // A cancelled or failed sign-in gives no account and stops here, its message already shown
      // by the service. The panel may also have closed while the sign-in was open.
      if (account && self) co_await loadDriveInfo(self, container);
    }(QPointer(this), &container_));
  });
  connect(signOut_, &QPushButton::clicked, this, [this] {
    container_.read(backupServiceProvider)->signOutGoogle();
    // Cleared in the same step as the sign-out, so the line about the last backup disappears
    // together with the account.
    shown_.driveInfo.reset();
    refresh();
  });
  connect(driveBackup_, &QPushButton::clicked, this, [this] { spawn(backUpNow(QPointer(this), &container_)); });
  connect(driveRestore_, &QPushButton::clicked, this, [this] {
    spawn([](QPointer<BackupSyncContent> self, ProviderContainer* container) -> Task<void> {
      co_await container->read(backupServiceProvider)->restoreFromDrive(QPointer<QWidget>(self.data()));
    }(QPointer(this), &container_));
  });
  return panel;
}

// Follows shown_.destination, as refresh() does for the page on top, so the button returned
// belongs to the panel chosen at this moment. Ask again after a change of destination instead of
// keeping the pointer.
QPushButton* BackupSyncContent::backupNowButton() const {
  return shown_.destination == BackupDestination::php ? makerBackup_ : driveBackup_;
}

// Chosen by the same rule as backupNowButton(), so the two come from the same page.
QPushButton* BackupSyncContent::cloudRestoreButton() const {
  return shown_.destination == BackupDestination::php ? makerRestore_ : driveRestore_;
}

// Name and avatar change together here, both from the constructor and from the sign-in watch, so
// they cannot show different users.
void BackupSyncContent::showCloudUser(const std::optional<CloudUser>& user) {
  avatar_->showUser(user);
  accountName_->setText(accountNameText(user));
}

// An id that was never stored is handled as an empty one, which hides the company line. The field
// gets the trimmed id, so saving it unchanged writes the same value back.
Task<void> BackupSyncContent::loadCompanyId(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  const std::optional<QString> company = co_await container->read(authServiceProvider)->getCompanyId();
  if (!self) co_return;
  self->showCompany(company.value_or(QString()).trimmed());
  self->companyField_->setText(self->companyId_);
}

// companyId_ is also what a click on the line copies, so the label and the clipboard text have to
// be changed together here.
void BackupSyncContent::showCompany(const QString& company) {
  companyId_ = company;
  companyLine_->setText(QStringLiteral("Company: ") + companyId_);
  companyLine_->setVisible(!companyId_.isEmpty());
}

// Learns only whether a key is stored; its text is compared with empty and then dropped. A store
// that cannot be read is logged and shown as having no key.
Task<void> BackupSyncContent::loadAccountKeyState(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  bool set = false;
  try {
    set = !(co_await readSecureText(container->read(platformMessengerProvider), QString::fromLatin1(kCloudAccountKeyName))).isEmpty();
  } catch (...) {
    AppLog::w(QStringLiteral("The secure store could not be read"), std::current_exception());
  }
  if (!self) co_return;
  self->keyState_->setText(set ? QStringLiteral("A cloud account key is set. Enter a new one to replace it.")
                               : QStringLiteral("No cloud account key is set yet."));
}

// An empty field means "leave as it is", not "delete": with only a new key entered, the stored
// company id is untouched, and the other way round.
Task<void> BackupSyncContent::saveCloudAccount(QPointer<BackupSyncContent> self, ProviderContainer* container,
                                               QString company, QString key) {
  if (!self) co_return;
  // Blocks a second click while the save is waiting, which would otherwise start another save
  // beside this one.
  self->saveAccount_->setEnabled(false);
  QString failure;
  try {
    // The id is written before the key, so when writing the key fails the new id is already
    // stored.
    if (!company.isEmpty()) co_await container->read(authServiceProvider)->saveCompanyId(company);
    if (!key.isEmpty()) {
      co_await writeSecureText(container->read(platformMessengerProvider), QString::fromLatin1(kCloudAccountKeyName), key);
    }
  } catch (...) {
    failure = errorText(std::current_exception());
    AppLog::w(QStringLiteral("The cloud account could not be saved"));
  }
  if (!self) co_return;
  // Comes before the test for failure, so the button works again after either outcome.
  self->saveAccount_->setEnabled(true);
  if (!failure.isEmpty()) {
    showAppSnackBar(QStringLiteral("Could not save the cloud account: ") + failure, kDeviceSnackRed);
    co_return;
  }
  // Reached only after success; after a failure the typed key stays in the field, ready for
  // another try.
  self->keyField_->clear();
  if (!company.isEmpty()) self->showCompany(company);
  showAppSnackBar(QStringLiteral("Cloud account saved"), kSnackBarGreen);
  // Reads the store again instead of assuming the result, since a save with an empty key field may
  // leave no key set.
  co_await loadAccountKeyState(self, container);
}

// The maker's cloud counts as ready without looking at its sign-in state, while Drive needs a
// Google account. The daily switch and the button for running it now both depend on this.
bool BackupSyncContent::destinationReady() const {
  return shown_.destination == BackupDestination::php || container_.notifier(googleAccountProvider)->state().has_value();
}

// The one place that turns shown_, the language and the Google account into widget states. It
// starts no load and can be called as often as needed; code that changes shown_ has to call it, or
// the change stays invisible.
void BackupSyncContent::refresh() {
  const AppLanguage language = container_.read(appLanguageProvider);
  download_->setText(AppStrings::t(language, QStringLiteral("download_backup")));
  restoreFile_->setText(AppStrings::t(language, QStringLiteral("restore_backup")));
  const bool maker = shown_.destination == BackupDestination::php;
  makerChoice_->setSelected(maker);
  driveChoice_->setSelected(!maker);
  // Both choices are locked while one is being stored, so two saves of the destination cannot
  // overlap.
  makerChoice_->setEnabled(!shown_.choosing);
  driveChoice_->setEnabled(!shown_.choosing);
  destinationPanels_->setCurrentIndex(maker ? 0 : 1);

  // Loading wins over a result from an earlier lookup, so old details are not shown as current
  // while new ones are being fetched. Without a result the line is emptied and then hidden.
  if (shown_.cloudLoading) {
    cloudInfo_->setText(QStringLiteral("Checking Morvado cloud…"));
  } else if (shown_.cloudInfo) {
    QString line = QStringLiteral("Last: ") + shown_.cloudInfo->time + QStringLiteral("   ") + shown_.cloudInfo->size;
    if (!shown_.cloudInfo->device.isEmpty()) line += QStringLiteral("   ") + shown_.cloudInfo->device;
    cloudInfo_->setText(line);
  } else {
    cloudInfo_->clear();
  }
  cloudInfo_->setVisible(!cloudInfo_->text().isEmpty());

  const std::optional<GoogleAccount> account = container_.notifier(googleAccountProvider)->state();
  driveTitle_->setText(account ? account->email : QStringLiteral("Sign in to Google to use Drive"));
  signIn_->setVisible(!account);
  signOut_->setVisible(account.has_value());
  // Tested in this order because the states overlap: a lookup can run while earlier details are
  // held, and an account may be present with or without a backup. The line about a missing file
  // therefore needs an account, no lookup running and no details.
  if (shown_.driveLoading) {
    driveInfo_->setText(QStringLiteral("Checking Drive…"));
  } else if (shown_.driveInfo) {
    driveInfo_->setText(QStringLiteral("Last backup: ") + shown_.driveInfo->time + QStringLiteral(" · ") + shown_.driveInfo->size);
  } else if (account) {
    driveInfo_->setText(QStringLiteral("No backup file in Drive yet"));
  } else {
    driveInfo_->clear();
  }
  driveInfo_->setVisible(!driveInfo_->text().isEmpty());
  // Both Drive actions need an account, so they are greyed without one. The maker's buttons have
  // no such condition here.
  driveBackup_->setEnabled(account.has_value());
  driveRestore_->setEnabled(account.has_value());

  daily_->setSubtitle(maker ? QStringLiteral("Auto-backup to Morvado cloud when the app opens (24h interval).")
                            : QStringLiteral("Auto-backup to Google Drive when the app opens (24h interval)."));
  daily_->setChecked(shown_.dailyOn);
  // Locked while a change is being saved, so a second flip cannot overtake the first, and also
  // while the chosen destination could not take a backup.
  daily_->setSwitchEnabled(destinationReady() && !shown_.savingSwitch);
  lastScheduled_->setText(shown_.lastScheduled ? QStringLiteral("Last scheduled: ") + scheduledTimeText(*shown_.lastScheduled)
                                               : QString());
  lastScheduled_->setVisible(shown_.lastScheduled.has_value());
  // Offered when the daily backup is on and its destination is ready; signing out of Google with
  // Drive chosen therefore hides it.
  runScheduled_->setVisible(shown_.dailyOn && destinationReady());
}

// The destination is read first because the last run is stored for each destination separately.
// All three values are collected before shown_ is touched, so the panel does not show one
// destination with the time of another.
Task<void> BackupSyncContent::loadSchedulerState(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  const auto scheduler = container->read(backupSchedulerProvider);
  const BackupDestination destination = co_await scheduler->getCloudChoice();
  const bool daily = co_await scheduler->isDailyEnabled();
  const std::optional<QDateTime> last = co_await scheduler->getLastAutoTime(destination);
  if (!self) co_return;
  self->shown_.destination = destination;
  self->shown_.dailyOn = daily;
  self->shown_.lastScheduled = last;
  self->refresh();
}

// Tests self on entry because callers come here after awaits of their own, and once more after the
// lookup. The loading flag and the result change together, so a single refresh() replaces the
// waiting text with the outcome.
Task<void> BackupSyncContent::loadDriveInfo(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  if (!self) co_return;
  self->shown_.driveLoading = true;
  self->refresh();
  const std::optional<DriveBackupInfo> info = co_await container->read(backupServiceProvider)->getDriveBackupInfo();
  if (!self) co_return;
  self->shown_.driveInfo = info;
  self->shown_.driveLoading = false;
  self->refresh();
}

// Works like loadDriveInfo() for the maker's cloud, with a flag of its own, so both lookups can
// run at once without ending each other's waiting text.
Task<void> BackupSyncContent::loadCloudInfo(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  if (!self) co_return;
  self->shown_.cloudLoading = true;
  self->refresh();
  const std::optional<CloudBackupInfo> info = co_await container->read(backupServiceProvider)->getAccountCloudBackupInfo();
  if (!self) co_return;
  self->shown_.cloudInfo = info;
  self->shown_.cloudLoading = false;
  self->refresh();
}

Task<void> BackupSyncContent::selectCloudChoice(QPointer<BackupSyncContent> self, ProviderContainer* container,
                                                BackupDestination destination) {
  if (!self || self->shown_.destination == destination) {
    // A click on the destination already chosen stores nothing, but the selection marks are drawn
    // again from shown_ in case the click changed how the buttons look.
    if (self) self->refresh();
    co_return;
  }
  self->shown_.choosing = true;
  self->refresh();
  const auto scheduler = container->read(backupSchedulerProvider);
  co_await scheduler->setCloudChoice(destination);
  const std::optional<QDateTime> last = co_await scheduler->getLastAutoTime(destination);
  if (!self) co_return;
  // Changed only now that the choice is stored, and together with its last run, so the panel keeps
  // showing the old destination until both are known.
  self->shown_.destination = destination;
  self->shown_.lastScheduled = last;
  self->shown_.choosing = false;
  self->refresh();
}

// While the save runs dailyOn still has its old value, so the first refresh() sets the switch back
// to that, locked. It moves to the new position once the scheduler has stored it.
Task<void> BackupSyncContent::toggleDaily(QPointer<BackupSyncContent> self, ProviderContainer* container, bool on) {
  if (!self) co_return;
  self->shown_.savingSwitch = true;
  self->refresh();
  co_await container->read(backupSchedulerProvider)->setDailyEnabled(on);
  if (!self) co_return;
  self->shown_.dailyOn = on;
  self->shown_.savingSwitch = false;
  self->refresh();
}

// Updates only the time of the last run and leaves the destination and the switch alone, where
// loadSchedulerState() would read all three again.
Task<void> BackupSyncContent::refreshLastScheduled(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  if (!self) co_return;
  const BackupDestination destination = self->shown_.destination;
  const std::optional<QDateTime> last = co_await container->read(backupSchedulerProvider)->getLastAutoTime(destination);
  if (!self) co_return;
  self->shown_.lastScheduled = last;
  self->refresh();
}

Task<void> BackupSyncContent::backUpNow(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  if (!self) co_return;
  // Copied before the upload, which may take long. The lookup afterwards then concerns the
  // destination that was backed up, even if the owner has chosen the other one meanwhile.
  const BackupDestination destination = self->shown_.destination;
  try {
    co_await container->read(backupServiceProvider)->backUpTo(destination, QPointer<QWidget>(self.data()), false);
  } catch (const std::exception&) {
    co_return;  // the service has shown it
  }
  if (destination == BackupDestination::php) {
    // The stored backup has just been replaced, so its time and size are fetched again instead of
    // being worked out here.
    co_await loadCloudInfo(self, container);
  } else {
    co_await loadDriveInfo(self, container);
  }
  co_await refreshLastScheduled(self, container);
}

// Goes through the scheduler's runNow(), not straight to the service as backUpNow() does, and
// passes a callback of its own. That one is not silent and has a context, so the owner who pressed
// the button sees the messages a daily run would suppress.
Task<void> BackupSyncContent::runScheduledNow(QPointer<BackupSyncContent> self, ProviderContainer* container) {
  if (!self) co_return;
  const BackupDestination destination = self->shown_.destination;
  // Becomes null by itself if the panel is closed during the run; the backup then carries on and
  // its messages are dropped.
  const QPointer<QWidget> context(self.data());
  try {
    co_await container->read(backupSchedulerProvider)
        ->runNow(destination, [container, context](BackupDestination target) {
          return container->read(backupServiceProvider)->backUpTo(target, context, false);
        });
  } catch (const std::exception&) {
    // The callback runs the service with messages on, so a failed backup has been reported by
    // then, and the lines on the panel stay as they were.
    co_return;
  }
  // Reads the scheduler's values again, so the time of the last run on the panel comes from what
  // is stored. The lookup of the backup itself follows for the destination this run used.
  co_await loadSchedulerState(self, container);
  if (destination == BackupDestination::php) {
    co_await loadCloudInfo(self, container);
  } else {
    co_await loadDriveInfo(self, container);
  }
}

namespace {

constexpr double kBackupSyncShotWheelStep = 80;

// Scrolled as the settings screen shows it: the panel is taller than a window.
const ShotRegistration kBackupSyncShot{"backup-sync", [](ProviderContainer& container) -> QWidget* {
  // Constructing the panel starts its loads here too, so the picture depends on what the providers
  // in the given container deliver.
  return new DampedScrollView(new BackupSyncContent(container), kBackupSyncShotWheelStep);
}};

}  // namespace

}  // namespace morvado
