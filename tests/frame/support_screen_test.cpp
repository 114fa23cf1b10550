/*
 * Tests the support screen's WhatsApp and email cards: what their buttons copy and open, and the
 * colour of their captions. The fixture puts the screen into a plain host widget and gives its
 * container a launcher that records links and a fake clock, which the snack bars share.
 */
#include "core/services/url_launcher.h"
#include "core/utils/build_settings.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "features/support/presentation/support_screen.h"
#include "support/fake_clock.h"
#include "support/recording_url_launcher.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

class SupportScreenTest : public ::testing::Test {
 protected:
  SupportScreenTest()
      : container([this] {
          // This runs while the container is being initialised and uses the folder, the launcher
          // and the clock, so those three have to stay declared above it.
          auto overrides = folder.overrides();
          overrides.push_back(urlLauncherProvider.overrideWithValue(launcher));
          overrides.push_back(clockProvider.overrideWithValue(clock));
          return overrides;
        }()) {
    host.resize(900, 700);
    SnackBarMessenger::install(&host, clock);
    screen = new SupportScreen(container, &host);
    screen->resize(900, 700);
    host.show();
  }

  testing::TempAppFolder folder;
  std::shared_ptr<testing::RecordingUrlLauncher> launcher = std::make_shared<testing::RecordingUrlLauncher>();
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  ProviderContainer container;
  // Declared after the container, so it is destroyed first and takes the screen, its child, along
  // while the container still exists.
  QWidget host;
  SupportScreen* screen;
};

TEST_F(SupportScreenTest, CopyPutsExactlyTheContactOnTheClipboardAndSaysCopied) {
  screen->copyButton("Email")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(build::kSupportEmailAddress));
  // Both the messenger and its current snack bar can be null, so both are checked before the
  // message is read.
  ASSERT_EVENTUALLY(scaffoldMessengerKey() && scaffoldMessengerKey()->current());
  EXPECT_EQ(scaffoldMessengerKey()->current()->message(), "Copied");

  screen->copyButton("WhatsApp")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(build::kSupportWhatsAppNumber));
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith('+'));
}

TEST_F(SupportScreenTest, OpenHandsTheChatLinkAndTheMailAddressToTheDesktop) {
  screen->openButton("WhatsApp")->click();
  screen->openButton("Email")->click();
  // The size is asserted first because the lines below index into the list, which keeps the order
  // of the clicks.
  ASSERT_EQ(launcher->opened.size(), 2u);
  EXPECT_EQ(launcher->opened[0], QString::fromUtf8(build::kSupportWhatsAppChatUrl));
  EXPECT_EQ(launcher->opened[1], QStringLiteral("mailto:") + QString::fromUtf8(build::kSupportEmailAddress));
}

TEST_F(SupportScreenTest, ContactCaptionsTakeTheSecondaryTextColourInBothLooks) {
  for (const bool dark : {false, true}) {
    const ThemeData& theme = AppTheme::themeFor(dark);
    // The theme changes under a screen that is already built, so the captions have to follow it
    // instead of keeping their first colour.
    applyTheme(theme, &host);
    for (const QString card : {"WhatsApp", "Email"}) {
      const auto* caption = screen->findChild<QLabel*>("caption_" + card);
      ASSERT_TRUE(caption);
      EXPECT_EQ(caption->palette().color(caption->foregroundRole()), theme.onSurfaceVariant) << card.toStdString();
    }
  }
}

}  // namespace
}  // namespace morvado
