// A long backup in the register's window: the owner sees its step and bytes
// until it ends.
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/settings_routes.h"
#include "support/real_window.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <chrono>
#include <vector>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

SnackBar* shownBar() {
  SnackBarMessenger* messenger = scaffoldMessengerKey();
  return messenger != nullptr ? messenger->current() : nullptr;
}

// A shop's pictures: a megabyte each of bytes that hardly compress, as photos'.
void addPictures(const QString& documents, int count) {
  const QString folder = QDir(documents).filePath(QStringLiteral("item_images"));
  QDir().mkpath(folder);
  QRandomGenerator noise(44);
  QByteArray bytes(1 << 20, Qt::Uninitialized);
  for (int i = 0; i < count; ++i) {
    noise.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    QFile picture(QDir(folder).filePath(QStringLiteral("item_%1.png").arg(i)));
    picture.open(QIODevice::WriteOnly);
    picture.write(bytes);
  }
}

struct Seen {
  QString text;
  int maximum;
  int value;
  QRect bar;
};

class BackupProgressInWindow : public ::testing::TestWithParam<QSize> {};

TEST_P(BackupProgressInWindow, ALongBackupShowsItsStepAndBytesOnABarUntilItEnds) {
  RealWindow window(GetParam());
  ASSERT_TRUE(window.ready());
  addPictures(window.folder().paths().documentsDir, 40);
  window.go(settingsLocation(SettingsCategory::backup));
  QPushButton* download = nullptr;
  ASSERT_EVENTUALLY((download = window.root().findChild<QPushButton*>(QStringLiteral("downloadBackupButton"))) != nullptr &&
                    download->isVisible());

  QTest::mouseClick(download, Qt::LeftButton);

  // At once: the step, on a busy indicator, as the size is not known yet.
  ASSERT_EVENTUALLY(shownBar() != nullptr && shownBar()->progress() != nullptr);
  EXPECT_EQ(shownBar()->message(), QStringLiteral("⬇ Creating full backup… copying the database"));
  EXPECT_EQ(shownBar()->progress()->maximum(), 0);
  // Then every half second, until the backup's own end replaces it; a message in between gives way to it again.
  std::vector<Seen> seen;
  bool replaced = false;
  std::size_t seenBeforeReplacing = 0;
  int ticksSinceReplacing = 0;
  const auto giveUp = std::chrono::steady_clock::now() + 5min;
  for (;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the backup did not end";
    window.clock().advance(500ms);
    QApplication::processEvents();
    SnackBar* bar = shownBar();
    if (bar != nullptr && bar->progress() == nullptr &&
        (bar->message().startsWith(QStringLiteral("✓")) || bar->message().startsWith(QStringLiteral("Backup failed")))) {
      break;
    }
    if (replaced) ++ticksSinceReplacing;
    if (bar != nullptr && bar->progress() != nullptr) {
      seen.push_back({bar->message(), bar->progress()->maximum(), bar->progress()->value(),
                      QRect(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size())});
      if (!replaced && seen.back().maximum > 0) {
        replaced = true;
        seenBeforeReplacing = seen.size();
        showAppSnackBar(QStringLiteral("Another message"), kSnackBarGreen);
      }
    }
    QThread::msleep(5);
  }
  EXPECT_TRUE(shownBar()->message().startsWith(QStringLiteral("✓ Backup saved to Downloads\n"))) << shownBar()->message().toStdString();

  const QRegularExpression writing(QStringLiteral("^⬇ Creating full backup… writing the archive: (\\d+) of (\\d+) MB$"));
  int lastValue = 0;
  int filling = 0;
  for (const Seen& step : seen) {
    SCOPED_TRACE(step.text.toStdString());
    EXPECT_TRUE(QRect(QPoint(0, 0), window.root().size()).contains(step.bar)) << "the bar fits the window";
    if (step.maximum == 0) continue;
    const QRegularExpressionMatch match = writing.match(step.text);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_GE(match.captured(2).toInt(), 40);
    EXPECT_GE(step.value, lastValue) << "the bar only fills";
    lastValue = step.value;
    if (step.value > 0 && step.value < step.maximum) ++filling;
  }
  EXPECT_GT(filling, 0) << "a bar part filled while the archive was written";
  // The other message shows at the next turn and gives way at the tick after it, unless the backup ended first.
  if (ticksSinceReplacing >= 2) EXPECT_GT(seen.size(), seenBeforeReplacing) << "the progress came back after another message";
}

INSTANTIATE_TEST_SUITE_P(Screens, BackupProgressInWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         windowSizeName);

}  // namespace
}  // namespace morvado::testing
