/*
 * Shows the state of an UpdateNotifier as a card of rows and starts the work the user asks for by
 * clicking them. Each announced state goes through showState(), which sets texts, colours and
 * visibility again from that state, so the card keeps no update status of its own. A click on the
 * check row runs checkAgain(), whose result comes back through the same listener; a click on the
 * download row runs download(). Both start coroutines that can outlive the card, so they hold
 * guarded pointers or copies rather than relying on `this`.
 */
#include "core/widgets/update/app_update_info_card.h"

#include "core/providers/core_providers.h"
#include "core/utils/build_settings.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/update/update_dialog.h"
#include "core/widgets/update/windows_update_flow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kUpdateGreen{0x2E, 0x7D, 0x32};

QLabel* wrapped(const QString& text, TextStyle style, QWidget* parent) {
  // Plain text keeps Qt from reading markup into the string: release notes containing "<b>" show
  // those characters as they are.
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  setTextStyle(label, style);
  return label;
}

QString colourRule(const QColor& colour) {
  // An invalid colour gives an empty rule, which clears an earlier override and lets the theme's
  // colour return. kUpdateGreen gives "color: #2e7d32;".
  return colour.isValid() ? QStringLiteral("color: %1;").arg(colour.name()) : QString();
}

// A dismissed update counts as not offered, though updateAvailable stays true. The card's badge,
// notes and download row all depend on this one test.
bool offersUpdate(const UpdateState& state) { return state.updateAvailable && !state.dismissed; }

// The host name of the product site; empty while none is set.
QString productSiteHost(ProviderContainer& container) {
  const std::optional<QUrl> site = kProductSiteAddress.resolve(*container.read(preferencesProvider));
  return site ? site->host() : QString();
}

}  // namespace

// Builds the row as three parts: the leading and trailing holders keep their natural width, and
// the texts take the rest through stretch 1. The holders start empty, and addLeading() and
// addTrailing() append to their layouts, so widgets appear in the order they are added.
UpdateCardRow::UpdateCardRow(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  leading_ = new QWidget(this);
  auto* leading = new QHBoxLayout(leading_);
  leading->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = wrapped(title, TextStyle::titleSmall, this);
  subtitle_ = wrapped(QString(), TextStyle::bodySmall, this);
  // Hidden until setSubtitle() brings text, so that a row without a subtitle leaves no gap under
  // its title.
  subtitle_->hide();
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  trailing_ = new QWidget(this);
  auto* trailing = new QHBoxLayout(trailing_);
  trailing->setContentsMargins(0, 0, 0, 0);
  row->addWidget(leading_, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  row->addWidget(trailing_, 0, Qt::AlignVCenter);
}

void UpdateCardRow::addLeading(QWidget* widget) { leading_->layout()->addWidget(widget); }

void UpdateCardRow::addTrailing(QWidget* widget) { trailing_->layout()->addWidget(widget); }

void UpdateCardRow::setTitle(const QString& text) { title_->setText(text); }

// The colour belongs to this call alone: leaving it out drops the colour set by an earlier call.
// Empty text hides the label.
void UpdateCardRow::setSubtitle(const QString& text, const QColor& colour) {
  subtitle_->setText(text);
  subtitle_->setStyleSheet(colourRule(colour));
  subtitle_->setVisible(!text.isEmpty());
}

// Keeps the flag, the cursor, keyboard focus and the property named by CopyableAppScope in step.
// Change clickability through here, since setting clickable_ alone would leave a row that looks
// active but cannot take focus, or the reverse.
void UpdateCardRow::setClickable(bool clickable) {
  clickable_ = clickable;
  setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
  setProperty(CopyableAppScope::kClickableProperty, clickable);
}

QString UpdateCardRow::titleText() const { return title_->text(); }

QString UpdateCardRow::subtitleText() const { return subtitle_->text(); }

void UpdateCardRow::mouseReleaseEvent(QMouseEvent* event) {
  // The release must still be inside the row, so dragging away before letting go cancels the
  // click. Other releases go to the base class and can reach the parent.
  if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void UpdateCardRow::keyPressEvent(QKeyEvent* event) {
  // Space and both Enter keys act like a click. Auto-repeat is left out so that holding a key down
  // emits clicked() once rather than again and again.
  const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (clickable_ && activates && !event->isAutoRepeat()) {
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Builds the rows once, in display order; afterwards showState() shows, hides and refills them. A
// notifier passed in replaces the container's own as the source of the displayed state.
AppUpdateInfoCard::AppUpdateInfoCard(ProviderContainer& container, QWidget* parent,
                                     std::shared_ptr<UpdateNotifier> updates)
    : Card(parent), container_(container), updates_(updates ? std::move(updates) : container.notifier(updateProvider)) {
  setObjectName(QStringLiteral("appUpdateInfoCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The version row is fixed: it shows values from the build settings, is never made clickable,
  // and needs no pointer kept for later.
  auto* versionRow = new UpdateCardRow(QStringLiteral("App version"), this);
  versionRow->addLeading(new MaterialIcon(QStringLiteral("info"), 22, IconStyle::outlined, versionRow));
  versionRow->setSubtitle(QStringLiteral("Morvado installed build"));
  auto* version = new QLabel(versionText(QString::fromLatin1(build::kAppVersion), QString::fromLatin1(build::kBuildNumber)),
                             versionRow);
  version->setObjectName(QStringLiteral("appVersionText"));
  version->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  versionRow->addTrailing(version);
  column->addWidget(versionRow);
  column->addWidget(new Divider(this));

  checkRow_ = new UpdateCardRow(QStringLiteral("Software updates"), this);
  checkRow_->setObjectName(QStringLiteral("updateCheckRow"));
  // The spinner and the icon share the leading place, and showState() shows exactly one of them.
  checking_ = new CircularProgressIndicator(18, 2, checkRow_);
  checkIcon_ = new MaterialIcon(QStringLiteral("refresh"), 22, IconStyle::outlined, checkRow_);
  checkRow_->addLeading(checking_);
  checkRow_->addLeading(checkIcon_);
  newBadge_ = new QLabel(QStringLiteral("NEW"), checkRow_);
  newBadge_->setObjectName(QStringLiteral("updateNewBadge"));
  newBadge_->setStyleSheet(
      QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 2px 8px; }").arg(kUpdateGreen.name()));
  chevron_ = new MaterialIcon(QStringLiteral("chevron_right"), 22, IconStyle::outlined, checkRow_);
  checkRow_->addTrailing(newBadge_);
  checkRow_->addTrailing(chevron_);
  // The coroutine gets a guarded pointer and its own share of the notifier, because the card may
  // be destroyed while the check is still waiting for its answer.
  connect(checkRow_, &UpdateCardRow::clicked, this, [this] { spawn(checkAgain(QPointer(this), updates_, &container_)); });
  column->addWidget(checkRow_);

  // Each optional section has its own divider, hidden together with it, so no stray line remains
  // when nothing is offered.
  notesDivider_ = new Divider(this);
  column->addWidget(notesDivider_);
  notes_ = new QWidget(this);
  auto* notes = new QVBoxLayout(notes_);
  notes->setContentsMargins(16, 12, 16, 12);
  notesTitle_ = wrapped(QString(), TextStyle::titleSmall, notes_);
  notesText_ = wrapped(QString(), TextStyle::bodySmall, notes_);
  notesText_->setObjectName(QStringLiteral("updateCardNotes"));
  notes->addWidget(notesTitle_);
  notes->addWidget(notesText_);
  column->addWidget(notes_);

  downloadDivider_ = new Divider(this);
  column->addWidget(downloadDivider_);
  downloadRow_ = new UpdateCardRow(QString(), this);
  downloadRow_->setObjectName(QStringLiteral("updateDownloadRow"));
  downloadRow_->setClickable(true);
  downloadRow_->addLeading(new MaterialIcon(QStringLiteral("download"), 22, IconStyle::outlined, downloadRow_));
  downloadIcon_ = new MaterialIcon(QStringLiteral("open_in_new"), 22, IconStyle::outlined, downloadRow_);
  downloadRow_->addTrailing(downloadIcon_);
  connect(downloadRow_, &UpdateCardRow::clicked, this, [this] { download(); });
  column->addWidget(downloadRow_);

  // The listener covers later changes, and the direct call fills the card from the state that
  // already exists. Both come after the rows are built, because showState() uses their pointers
  // without null checks. watch_ is destroyed before the child widgets that its callback touches.
  watch_ = updates_->addListener([this](const UpdateState& state) { showState(state); });
  showState(updates_->state());
}

// The first match wins, so the order matters. A running check hides the outcome of the previous
// one, and an error is reported even when latestVersion is still known from before. The last line
// remains for a state with no version, error or check.
QString AppUpdateInfoCard::updateSubtitle(const UpdateState& state) {
  if (state.isChecking) return QStringLiteral("Checking for updates…");
  if (state.notSetUp) return QStringLiteral("Update check is not set up");
  if (state.error) return QStringLiteral("Check failed — tap to retry");
  if (offersUpdate(state)) return QStringLiteral("v") + state.latestVersion + QStringLiteral(" available for Windows");
  if (!state.latestVersion.isEmpty()) return QStringLiteral("Up to date on Windows");
  return QStringLiteral("Tap to check for updates");
}

QString AppUpdateInfoCard::versionText(const QString& version, const QString& buildNumber) {
  QString text = QStringLiteral("v") + version;
  if (!buildNumber.isEmpty()) text += QStringLiteral("+") + buildNumber;
  return text;
}

// Safe to call repeatedly with any state, since each call sets both the shown and the hidden case
// of every optional part.
void AppUpdateInfoCard::showState(const UpdateState& state) {
  const bool offered = offersUpdate(state);
  checking_->setVisible(state.isChecking);
  checkIcon_->setVisible(!state.isChecking);
  checkIcon_->setIcon(offered ? QStringLiteral("system_update") : QStringLiteral("refresh"), IconStyle::outlined);
  // The plain colour is read from the palette on each call, so the icon takes the palette's
  // current text colour whenever a state is shown.
  checkIcon_->setColor(offered ? kUpdateGreen : palette().color(QPalette::WindowText));
  checkRow_->setSubtitle(updateSubtitle(state), offered ? kUpdateGreen : QColor());
  // Not clickable during a check, which also takes away keyboard focus. checkAgain() tests the
  // state once more for itself.
  checkRow_->setClickable(!state.isChecking);
  newBadge_->setVisible(offered);
  chevron_->setVisible(!offered);

  // An offer without notes still gets its download row, but no empty "What's new" block.
  const bool showNotes = offered && !state.notes.isEmpty();
  notesTitle_->setText(QStringLiteral("What's new in v") + state.latestVersion);
  notesText_->setText(state.notes);
  notesDivider_->setVisible(showNotes);
  notes_->setVisible(showNotes);

  downloadDivider_->setVisible(offered);
  downloadRow_->setVisible(offered);
  // From here on the texts describe an offer; the row is already hidden otherwise, and its old
  // texts do not show.
  if (!offered) return;
  downloadRow_->setTitle(QStringLiteral("Download v") + state.latestVersion);
  // The row's text and icon follow the same installerUrl test as download(), so they announce what
  // the click will do. Change both places together.
  if (state.installerUrl.isEmpty()) {
    downloadRow_->setSubtitle(QString::fromLatin1(kMorvadoDesktopPlatformLabel) + QStringLiteral(" installer from ") +
                              productSiteHost(container_));
    downloadIcon_->setIcon(QStringLiteral("open_in_new"), IconStyle::outlined);
  } else {
    downloadRow_->setSubtitle(QStringLiteral("Downloads and installs ") + state.latestVersion +
                              QStringLiteral(", then restarts. Your data is kept."));
    downloadIcon_->setIcon(QStringLiteral("system_update"), IconStyle::outlined);
  }
}

// Static, with everything passed by value, so that nothing is read through `this` after a
// suspension.
Task<void> AppUpdateInfoCard::checkAgain(QPointer<AppUpdateInfoCard> self, std::shared_ptr<UpdateNotifier> updates,
                                         ProviderContainer* container) {
  if (updates->state().isChecking) co_return;
  co_await updates->checkForUpdate();
  // The state is copied after the check and before any dialog, so the decision below rests on one
  // result even if the notifier changes later.
  const UpdateState state = updates->state();
  if (!self) co_return;
  if (offersUpdate(state)) {
    co_await showUpdateDialog(self.data(), container);
  } else if (!state.error && !state.notSetUp && !state.updateAvailable) {
    // Reached when the check succeeded and found nothing newer. A failure or a missing setup is
    // left to the row's subtitle, and an update that is available but dismissed brings neither
    // dialog nor message.
    showAppSnackBar(QStringLiteral("You have the latest version (v") + state.currentVersion + QStringLiteral(")"),
                    kSnackBarGreen);
  }
}

void AppUpdateInfoCard::download() {
  const UpdateState state = updates_->state();
  // The screen the card is on stays in place for the whole flow.
  const QPointer<QWidget> screen(window());
  if (!state.installerUrl.isEmpty()) {
    spawn(runWindowsUpdate(screen, &container_));
  } else {
    // The values are parameters, not captures: a coroutine lambda's captures live in the closure,
    // which is gone after this statement, while parameters are kept in the coroutine's own frame.
    spawn([](QPointer<QWidget> context, ProviderContainer* container, QString url) -> Task<void> {
      co_await openUpdateDownloadUrl(context, container, url);
    }(screen, &container_, state.downloadUrl));
  }
}

namespace {

// The card while version 1.5.0 is offered with its notes.
class ShotOfferedUpdate : public UpdateNotifier {
 public:
  // Setting the state in the constructor means the card finds it in its first showState() call,
  // with no check run. The filled installerUrl selects the row text for installing directly.
  ShotOfferedUpdate() {
    UpdateState state;
    state.updateAvailable = true;
    state.currentVersion = QString::fromLatin1(build::kAppVersion);
    state.latestVersion = QStringLiteral("1.5.0");
    state.notes = QStringLiteral("Faster billing on busy counters.\nGST invoices on A4 with the shop logo.");
    state.installerUrl = QStringLiteral("https://downloads.example/Morvado-1.5.0-windows-setup.exe");
    setState(state);
  }
};

const ShotRegistration kUpdateCardShot{"update-card", [](ProviderContainer& container) -> QWidget* {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addWidget(new AppUpdateInfoCard(container, page, std::make_shared<ShotOfferedUpdate>()));
  // The stretch takes the spare height, so the card keeps its natural size at the top of the page.
  column->addStretch(1);
  return page;
}};

}  // namespace

}  // namespace morvado
