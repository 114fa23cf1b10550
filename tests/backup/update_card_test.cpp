// The update dialog and the update card as the owner sees them: the versions,
// what is new, "Later", a mandatory update that cannot be put off, and the
// card's rows before and after a check against a loopback manifest.
#include "core/services/update/update_notifier.h"
#include "core/widgets/update/app_update_info_card.h"
#include "core/widgets/update/update_dialog.h"
#include "settings/settings_screen_fixture.h"
#include "support/fake_http_server.h"
#include "support/recording_url_launcher.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// A check's result set by the test.
class UpdateNotifierStandIn : public UpdateNotifier {
 public:
  // Publishes a ready-made state, so a test can show situations that a check against the fake
  // server would not produce directly.
  void show(UpdateState state) { setState(std::move(state)); }
};

// The update check against the fake server, running "1.4.2".
class UpdateScreensTest : public ::testing::Test {
 protected:
  // The preferences are loaded before the address is stored, and the address has to be there
  // before a test runs a check, since a check without one contacts nobody.
  UpdateScreensTest() {
    const auto preferences = fixture.container.read(preferencesProvider);
    runTaskToCompletion(preferences->load());
    runTaskToCompletion(preferences->setString(QStringLiteral("product_site_base_url"), site()));
  }

  // Drops the trailing slash so that paths such as "/download" can be appended without doubling
  // it.
  QString site() const { return server.baseUrl().toString(QUrl::StripTrailingSlash); }
  std::shared_ptr<UpdateNotifier> updates() { return fixture.container.notifier(updateProvider); }
  // Registers the manifest without running a check, for tests where a click on the card should
  // start the check. The method below does both.
  void announce(const QByteArray& manifest, int status = 200) {
    server.respond("GET", "/api/version.php", {.status = status, .body = manifest});
  }
  void check(const QByteArray& manifest, int status = 200) {
    announce(manifest, status);
    runTaskToCompletion(updates()->checkForUpdate());
  }

  // The dialog task is spawned, not run to completion, so the test can go on working with the open
  // dialog. The result is null if no dialog appeared, which callers must assert before using it.
  UpdateDialog* openDialog() {
    spawn(showUpdateDialog(&fixture.host, &fixture.container));
    waitUntil([this] { return fixture.host.findChild<UpdateDialog*>() != nullptr; });
    return fixture.host.findChild<UpdateDialog*>();
  }
  static QStringList labelsOf(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
      // Visibility is judged relative to the given widget, so the labels count even if that widget
      // itself is not on screen. Hidden and empty labels are left out, which lets tests check that
      // a text is absent.
      if (label->isVisibleTo(widget) && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
  }

  FakeHttpServer server;
  // Declared before the fixture because the overrides below copy this pointer.
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  SettingsScreenFixture fixture{{
      updateProvider.overrideWith([](Ref& ref) {
        // The notifier uses the container's HTTP client and preferences but a fixed running
        // version, so the comparisons with 1.5.0 and 2.0.0 do not depend on the version of the
        // build under test.
        return std::make_shared<UpdateNotifier>(UpdateNotifier::Dependencies{
            .http = ref.read(httpClientProvider), .preferences = ref.read(preferencesProvider), .runningVersion = "1.4.2"});
      }),
      urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)),
  }};
};

TEST_F(UpdateScreensTest, TheDialogShowsTheVersionsAndNotesAndLaterPutsTheVersionOff) {
  check(R"({"version": "1.5.0", "notes": ""})");
  fixture.host.show();
  UpdateDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  const QStringList texts = labelsOf(dialog);
  EXPECT_TRUE(texts.contains(QStringLiteral("v1.4.2 → v1.5.0"))) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Bug fixes and improvements."))) << "empty notes";
  EXPECT_FALSE(texts.contains(QStringLiteral("Required")));
  EXPECT_FALSE(texts.contains(QStringLiteral("This update is required to continue using Morvado.")));
  EXPECT_EQ(dialog->updateButton()->text(), QStringLiteral("Update now"));

  // Closing the dialog and recording the dismissal are waited for separately, as neither need be
  // complete when the click returns.
  QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(fixture.host.findChild<UpdateDialog*>() == nullptr);
  ASSERT_EVENTUALLY(updates()->state().dismissed);
  // The dismissed version is stored by its number, which is how the next check can recognise 1.5.0
  // and keep it quiet.
  EXPECT_EQ(fixture.container.read(preferencesProvider)->getString(QStringLiteral("update_dismissed_version")),
            std::optional<QString>(QStringLiteral("1.5.0")));

  check(R"({"version": "1.5.0"})");
  EXPECT_TRUE(updates()->state().dismissed) << "the same version stays quiet after another check";
  // This can be run to completion because a dismissed version opens no dialog that would have to
  // be closed first.
  runTaskToCompletion(maybeShowUpdateDialog(&fixture.host, &fixture.container));
  EXPECT_EQ(fixture.host.findChild<UpdateDialog*>(), nullptr);
}

TEST_F(UpdateScreensTest, AMandatoryUpdateCannotBePutOffAndItsDownloadLeavesTheDialogOpen) {
  check(R"({"version": "2.0.0", "mandatory": true, "notes": "Safer payments"})");
  fixture.host.show();
  UpdateDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  const QStringList texts = labelsOf(dialog);
  EXPECT_TRUE(texts.contains(QStringLiteral("Required")));
  EXPECT_TRUE(texts.contains(QStringLiteral("This update is required to continue using Morvado.")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Safer payments")));
  EXPECT_FALSE(dialog->laterButton()->isVisible());

  // Escape closes an ordinary Qt dialog, so a mandatory update has to block that way out as well
  // as hide the Later button.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible()) << "Escape does not put a mandatory update off";
}

TEST_F(UpdateScreensTest, DownloadForWindowsOpensThePageAndAMandatoryDialogStays) {
  // The raw pointer keeps access to show() on the derived type. Ownership passes to the shared
  // pointer created below, which must stay alive as long as this one is used.
  auto* offered = new UpdateNotifierStandIn;
  UpdateState state;
  state.updateAvailable = true;
  state.mandatory = true;
  state.currentVersion = QStringLiteral("1.4.2");
  state.latestVersion = QStringLiteral("2.0.0");
  // The state carries a page address and nothing to install, so the button offers a download
  // instead of "Update now".
  state.downloadUrl = site() + QStringLiteral("/download?platform=windows");
  offered->show(state);
  const std::shared_ptr<UpdateNotifier> held(offered);
  fixture.host.show();
  auto* dialog = new UpdateDialog(held, &fixture.container, &fixture.host);
  // Deleting on close removes the dialog from the host's children, and the test later waits for
  // exactly that to know it has closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  ASSERT_EQ(dialog->updateButton()->text(), QStringLiteral("Download for Windows"));

  QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(launcher->opened.size(), 1u);
  EXPECT_EQ(launcher->opened[0], site() + QStringLiteral("/download?platform=windows"));
  EXPECT_TRUE(dialog->isVisible()) << "a mandatory dialog stays open";

  // The open dialog follows the new state: the same button now opens the page and then closes the
  // dialog, because the update is no longer mandatory.
  state.mandatory = false;
  offered->show(state);
  QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(fixture.host.findChild<UpdateDialog*>() == nullptr);

  // The bracket is never closed, so the text does not parse as a URL. The call must return false
  // and show a message without reaching the launcher.
  state.downloadUrl = QStringLiteral("http://[not an address");
  offered->show(state);
  EXPECT_FALSE(runTaskToCompletion(openUpdateDownloadUrl(&fixture.host, &fixture.container, state.downloadUrl)));
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Invalid download link. Try again from Settings."));
  // The two addresses are those of the two button clicks above.
  EXPECT_EQ(launcher->opened.size(), 2u) << "nothing more opens";
}

TEST_F(UpdateScreensTest, TheCardShowsTheVersionAndWhatEachCheckFound) {
  auto* card = fixture.show(new AppUpdateInfoCard(fixture.container));
  const QLabel* version = card->findChild<QLabel*>(QStringLiteral("appVersionText"));
  ASSERT_TRUE(version);
  // Just the leading "v" is checked on the card. The full form is tested with fixed inputs:
  // "1.4.2" and "37" give "v1.4.2+37", and an empty second part also leaves out the plus sign.
  EXPECT_TRUE(version->text().startsWith(QStringLiteral("v"))) << version->text().toStdString();
  EXPECT_EQ(AppUpdateInfoCard::versionText(QStringLiteral("1.4.2"), QStringLiteral("37")), QStringLiteral("v1.4.2+37"));
  EXPECT_EQ(AppUpdateInfoCard::versionText(QStringLiteral("1.4.2"), QString()), QStringLiteral("v1.4.2"));
  // Before the first check the row invites a tap, and the download row stays hidden until an
  // update is known.
  EXPECT_EQ(card->checkRow()->subtitleText(), QStringLiteral("Tap to check for updates"));
  EXPECT_FALSE(card->downloadRow()->isVisible());

  // Nothing newer: a check from the card says so.
  announce(R"({"version": "1.4.2"})");
  QTest::mouseClick(card->checkRow(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("You have the latest version (v1.4.2)"));
  EXPECT_EQ(card->checkRow()->subtitleText(), QStringLiteral("Up to date on Windows"));

  // A failed check: the row says so and nothing else is shown.
  scaffoldMessengerKey()->hideCurrent();
  announce("busy", 503);
  QTest::mouseClick(card->checkRow(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(card->checkRow()->subtitleText(), QStringLiteral("Check failed — tap to retry"));
  // The message from the earlier check was hidden before this one, so an empty text shows that the
  // failure added none of its own.
  EXPECT_EQ(fixture.snackBarText(), QString());

  // An update: the NEW badge, the notes and the row that installs it.
  check(R"({"version": "1.5.0", "notes": "Faster billing"})");
  // This check ran through the notifier and not through a click, so the card has to pick up the
  // result from the notifier's state.
  EXPECT_EQ(card->checkRow()->subtitleText(), QStringLiteral("v1.5.0 available for Windows"));
  EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("updateNewBadge"))->isVisible());
  EXPECT_TRUE(labelsOf(card).contains(QStringLiteral("What's new in v1.5.0")));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("updateCardNotes"))->text(), QStringLiteral("Faster billing"));
  ASSERT_TRUE(card->downloadRow()->isVisible());
  EXPECT_EQ(card->downloadRow()->titleText(), QStringLiteral("Download v1.5.0"));
  // This wording belongs to an update that can be installed from within the application; one with
  // just a download page gets a different subtitle, tested further down.
  EXPECT_EQ(card->downloadRow()->subtitleText(),
            QStringLiteral("Downloads and installs 1.5.0, then restarts. Your data is kept."));

  // Put off: the card goes back to "Up to date" without notes or download row.
  runTaskToCompletion(updates()->dismissUpdate());
  // The manifest still names 1.5.0, but a dismissed update is presented as if there were none.
  EXPECT_EQ(card->checkRow()->subtitleText(), QStringLiteral("Up to date on Windows"));
  EXPECT_FALSE(card->findChild<QLabel*>(QStringLiteral("updateNewBadge"))->isVisible());
  EXPECT_FALSE(card->downloadRow()->isVisible());
  EXPECT_FALSE(labelsOf(card).contains(QStringLiteral("What's new in v1.5.0")));
}

// No product site is built in: until one is set, a check asks nobody and the card says so.
TEST_F(UpdateScreensTest, WithoutAProductSiteACheckAsksNobodyAndTheCardSaysItIsNotSetUp) {
  // Takes back the address the fixture's constructor stored.
  runTaskToCompletion(fixture.container.read(preferencesProvider)->remove(QStringLiteral("product_site_base_url")));
  auto* card = fixture.show(new AppUpdateInfoCard(fixture.container));
  QTest::mouseClick(card->checkRow(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(card->checkRow()->subtitleText(), QStringLiteral("Update check is not set up"));
  // The row stays clickable, so the owner can try again once a site has been set.
  EXPECT_TRUE(card->checkRow()->clickable());
  EXPECT_EQ(fixture.snackBarText(), QString());
  EXPECT_FALSE(card->downloadRow()->isVisible());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateScreensTest, WithoutAnInstallerTheCardsDownloadRowOpensTheDownloadPage) {
  auto* offered = new UpdateNotifierStandIn;
  UpdateState state;
  state.updateAvailable = true;
  state.currentVersion = QStringLiteral("1.4.2");
  state.latestVersion = QStringLiteral("1.5.0");
  state.downloadUrl = site() + QStringLiteral("/download?platform=windows");
  offered->show(state);
  // The notifier passed as the last argument is used in place of the container's, so the card
  // shows the state set above. The shared pointer takes over ownership of it.
  auto* card = fixture.show(new AppUpdateInfoCard(fixture.container, nullptr, std::shared_ptr<UpdateNotifier>(offered)));
  // The subtitle names just the host of the download address, which here is the fake server's.
  EXPECT_EQ(card->downloadRow()->subtitleText(), QStringLiteral("Windows installer from 127.0.0.1"));
  EXPECT_FALSE(card->findChild<QLabel*>(QStringLiteral("updateCardNotes"))->isVisibleTo(card)) << "no notes";

  QTest::mouseClick(card->downloadRow(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(launcher->opened.size(), 1u);
  EXPECT_EQ(launcher->opened[0], site() + QStringLiteral("/download?platform=windows"));

  // The update is still marked as available, so this also shows that a running check takes
  // precedence in the row's text.
  state.isChecking = true;
  offered->show(state);
  EXPECT_EQ(card->checkRow()->subtitleText(), QStringLiteral("Checking for updates…"));
  EXPECT_FALSE(card->checkRow()->clickable()) << "no second check while one runs";
}

}  // namespace
}  // namespace morvado::testing
