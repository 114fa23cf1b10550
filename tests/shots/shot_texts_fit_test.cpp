// Every screen that build/tools/shot can draw, drawn as the tool draws it at
// 700 and 1200 pixels wide, in English and in Tamil: each label, button, chip,
// tab and drop-down shows its whole text, and the screen stays inside the
// window, and no icon shows as its name. A screen registered for the tool is
// checked here without an edit.
#include "core/widgets/app_fonts.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/shot_stage.h"
#include "support/clipped_texts.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cctype>
#include <sstream>
#include <vector>

namespace morvado {
namespace {

struct ShotCase {
  ShotLook look;
  QString name;
};

void PrintTo(const ShotCase& shot, std::ostream* out) {
  *out << shot.name.toStdString() << " at " << shot.look.size.width() << " px in " << shot.look.language.code().toStdString();
}

// Every registered shot in one look, asked when the tests are listed.
std::vector<ShotCase> everyShotIn(int width, AppLanguage language) {
  std::vector<ShotCase> cases;
  for (const QString& name : ShotRegistry::names()) cases.push_back({{.size = QSize(width, 700), .language = language}, name});
  return cases;
}

class ShotTexts : public ::testing::TestWithParam<ShotCase> {
 protected:
  static void SetUpTestSuite() {
    static const int loaded = AppFonts::load();
    (void)loaded;
  }
};

// Qt's complaints about fonts while a shot is drawn, such as a size below 1.
class FontWarnings {
 public:
  FontWarnings() { previous_ = qInstallMessageHandler(&FontWarnings::record); }
  ~FontWarnings() { qInstallMessageHandler(previous_); }
  static std::vector<std::string>& heard() {
    static std::vector<std::string> messages;
    return messages;
  }

 private:
  static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QStringLiteral("QFont::"))) heard().push_back(message.toStdString());
  }
  QtMessageHandler previous_;
};

TEST_P(ShotTexts, FitTheirWidgetsAndTheScreenFitsTheWindow) {
  const auto& [look, name] = GetParam();
  testing::TempAppFolder folder;
  ShotStage stage(folder.path(), look);
  FontWarnings::heard().clear();
  {
    const FontWarnings listening;
    ASSERT_NO_THROW(stage.show(ShotRegistry::find(name)));
  }
  EXPECT_TRUE(FontWarnings::heard().empty()) << FontWarnings::heard().front();
  const QWidget* screen = stage.widget();
  EXPECT_LE(screen->width(), look.size.width()) << name.toStdString() << " is wider than the window";
  EXPECT_LE(screen->height(), look.size.height()) << name.toStdString() << " hangs below the window";

  const std::vector<testing::ClippedText> clipped = testing::clippedTexts(screen);
  std::ostringstream report;
  for (const testing::ClippedText& text : clipped) {
    testing::PrintTo(text, &report);
    report << '\n';
  }
  EXPECT_TRUE(clipped.empty()) << clipped.size() << " texts do not fit:\n" << report.str();
  for (const QString& text : testing::strayMnemonics(screen)) {
    ADD_FAILURE() << "an \"&\" shows as a stray underline: " << text.toStdString();
  }
  for (const QString& text : testing::iconNamesShownAsText(screen)) {
    ADD_FAILURE() << "an icon's name shows as text: " << text.toStdString();
  }
}

// The welcome tour's shot walks to each of its steps; a step whose control is
// missing is passed over by the tour and cannot be drawn.
TEST(TourShot, DrawsEveryStepOfTheTour) {
  static const int loaded = AppFonts::load();
  (void)loaded;
  int step = 1;
  for (;; ++step) {
    testing::TempAppFolder folder;
    ShotStage stage(folder.path(), {.options = {.step = step}});
    try {
      stage.show(ShotRegistry::find(QStringLiteral("tour-overlay")));
    } catch (const ShotNotDrawn& error) {
      const std::string reason = error.what();
      ASSERT_NE(reason.find("the tour has"), std::string::npos) << "step " << step << ": " << reason;
      break;
    }
  }
  EXPECT_EQ(step - 1, 12) << "steps drawn";
}

std::string caseName(const ::testing::TestParamInfo<ShotCase>& info) {
  std::string name = info.param.name.toStdString();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// One suite per look, so the four run side by side.
INSTANTIATE_TEST_SUITE_P(English700, ShotTexts, ::testing::ValuesIn(everyShotIn(700, AppLanguage::en)), caseName);
INSTANTIATE_TEST_SUITE_P(English1200, ShotTexts, ::testing::ValuesIn(everyShotIn(1200, AppLanguage::en)), caseName);
INSTANTIATE_TEST_SUITE_P(Tamil700, ShotTexts, ::testing::ValuesIn(everyShotIn(700, AppLanguage::ta)), caseName);
INSTANTIATE_TEST_SUITE_P(Tamil1200, ShotTexts, ::testing::ValuesIn(everyShotIn(1200, AppLanguage::ta)), caseName);

}  // namespace
}  // namespace morvado
