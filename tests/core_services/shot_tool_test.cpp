/*
 * Runs the screenshot tool as a separate process and judges it from outside, by its exit code, its
 * printed text and the picture it leaves. Successful runs are checked for size and a few pixels,
 * refused ones for a non-zero code and no file at the target path.
 */
#include "support/temp_app_folder.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>

namespace morvado {
namespace {

using testing::TempAppFolder;

struct ShotRun {
  int exitCode;
  QString output;
};

ShotRun runShot(const QStringList& arguments) {
  QProcess shot;
  shot.start(QStringLiteral(MORVADO_SHOT_TOOL), arguments);
  // Waits up to a minute; the exit code below only means something once the process has ended.
  EXPECT_TRUE(shot.waitForFinished(60000));
  // Standard output comes first and errors after it, whatever order they were printed in.
  return {shot.exitCode(), QString::fromUtf8(shot.readAllStandardOutput() + shot.readAllStandardError())};
}

// Samples one pixel in seven each way, about 17,200 of a 1200 by 700 picture, which is enough to
// tell a drawn screen from a blank one.
int distinctColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

TEST(ShotTool, DrawsTheThemeGalleryInBothLooks) {
  TempAppFolder folder;
  const QString dark = folder.path() + "/gallery-dark-ta.png";
  const QString light = folder.path() + "/gallery-light.png";
  ASSERT_EQ(runShot({"theme-gallery", "--dark", "--lang", "ta", "-o", dark}).exitCode, 0);
  ASSERT_EQ(runShot({"theme-gallery", "--size", "900x640", "-o", light}).exitCode, 0);

  const QImage darkPicture(dark);
  ASSERT_FALSE(darkPicture.isNull());
  // No size was asked for here, so this is the tool's default.
  EXPECT_EQ(darkPicture.size(), QSize(1200, 700));
  EXPECT_EQ(QColor(darkPicture.pixel(2, 2)), QColor(0x12, 0x13, 0x20));  // the dark page
  EXPECT_GT(distinctColours(darkPicture), 20);

  const QImage lightPicture(light);
  EXPECT_EQ(lightPicture.size(), QSize(900, 640));
  EXPECT_EQ(QColor(lightPicture.pixel(2, 2)), QColor(0xF6, 0xF6, 0xF8));
}

TEST(ShotTool, DrawsTheTourAtTheStepAskedForAndRefusesAStepItDoesNotHave) {
  TempAppFolder folder;
  const QString reports = folder.path() + "/tour-reports.png";
  const ShotRun drawn = runShot({"tour-overlay", "--step", "8", "-o", reports});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.output.toStdString();
  EXPECT_EQ(QImage(reports).size(), QSize(1200, 700));

  const QString never = folder.path() + "/never.png";
  // A step past the last one exits with 1 and names the limit, while step 0 exits with 2, the same
  // code as the wrong command lines in the next test.
  const ShotRun beyond = runShot({"tour-overlay", "--step", "13", "-o", never});
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_TRUE(beyond.output.contains("the tour has 12 steps")) << beyond.output.toStdString();
  EXPECT_EQ(runShot({"tour-overlay", "--step", "0", "-o", never}).exitCode, 2);
  EXPECT_FALSE(QFile::exists(never));
}

TEST(ShotTool, ListsItsNamesAndRefusesWrongCommandLines) {
  const ShotRun list = runShot({"--list"});
  EXPECT_EQ(list.exitCode, 0);
  // Splitting into lines asks for the name on a line of its own, not merely inside a longer one.
  EXPECT_TRUE(list.output.split('\n').contains("theme-gallery")) << list.output.toStdString();

  TempAppFolder folder;
  const QString target = folder.path() + "/never.png";
  EXPECT_EQ(runShot({"no-such-screen", "-o", target}).exitCode, 2);
  EXPECT_EQ(runShot({"theme-gallery", "--lang", "fr", "-o", target}).exitCode, 2);
  EXPECT_EQ(runShot({"theme-gallery", "--size", "wide", "-o", target}).exitCode, 2);
  // The three refused runs share one target, so a single check covers them.
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
}  // namespace morvado
