/*
 * Checks the values of the light and dark looks, that applying a look reaches real widgets, that
 * Hindi and Tamil text is shaped with the expected fonts, and that the dark mode switch is stored.
 * The first tests compare plain ThemeData values and need no widget. Tests that call applyTheme()
 * without a widget change a look shared by the whole process, so they begin by applying the light
 * one. The notifier tests use a fresh temporary folder and run the preference tasks to their end,
 * or poll, because loading and storing are asynchronous.
 */
#include "core/utils/run_task.h"
#include "core/widgets/app_fonts.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/card_shadow.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::TempAppFolder;
using testing::waitUntil;

TEST(AppTheme, ColoursOfBothLooks) {
  // A pointer to member lets one row read the same role from both looks, so a new colour needs a
  // single line in the table.
  struct Case {
    const char* role;
    QColor ThemeData::*member;
    const char* light;
    const char* dark;
  };
  const Case cases[] = {
      {"primary", &ThemeData::primary, "#1a227f", "#9ba3ff"},
      {"secondary", &ThemeData::secondary, "#6c72cb", "#6c72cb"},
      {"tertiary", &ThemeData::tertiary, "#ed8936", "#ed8936"},
      {"background", &ThemeData::background, "#f6f6f8", "#121320"},
      {"surface", &ThemeData::surface, "#ffffff", "#1a1c2e"},
      {"onSurface", &ThemeData::onSurface, "#0f101a", "#e2e8f0"},
      {"onSurfaceVariant", &ThemeData::onSurfaceVariant, "#555a91", "#94a3b8"},
      {"onPrimary", &ThemeData::onPrimary, "#ffffff", "#ffffff"},
      {"inputHint", &ThemeData::inputHint, "#555a91", "#cbd5e1"},
      {"cardColor", &ThemeData::cardColor, "#ffffff", "#1a1c2e"},
      {"snackBarBackground", &ThemeData::snackBarBackground, "#1e2035", "#2a2d45"},
  };
  const ThemeData light = AppTheme::lightTheme();
  const ThemeData dark = AppTheme::darkTheme();
  for (const Case& c : cases) {
    EXPECT_EQ((light.*c.member).name(QColor::HexRgb), c.light) << c.role;
    EXPECT_EQ((dark.*c.member).name(QColor::HexRgb), c.dark) << c.role;
  }
  // The tolerance leaves room for rounding: an alpha held as a byte cannot be exactly 0.08, as
  // 20/255 is about 0.078.
  EXPECT_NEAR(light.cardBorder.alphaF(), 0.08, 0.005);
  // QColor::rgb() fills the top byte with an opaque alpha, so the mask is needed to compare just
  // red, green and blue with black.
  EXPECT_EQ(light.cardBorder.rgb() & 0xFFFFFF, 0u);
  EXPECT_NEAR(dark.cardBorder.alphaF(), 0.05, 0.005);
  EXPECT_NEAR(light.cardShadow.alphaF(), 0.05, 0.005);
  EXPECT_EQ(dark.cardShadow.alpha(), 0);
  EXPECT_NEAR(light.snackBarCloseIcon.alphaF(), 0.70, 0.005);
  EXPECT_NEAR(dark.snackBarCloseIcon.alphaF(), 0.54, 0.005);
  EXPECT_NEAR(dark.railUnselectedIcon.alphaF(), 0.5, 0.005);
}

TEST(AppTheme, TextStylesHaveTheRegistersSizesWeightsAndColours) {
  struct Case {
    TextStyle style;
    int size;
    int weight;
    bool secondary;
  };
  const Case cases[] = {
      {TextStyle::displayLarge, 42, 700, false}, {TextStyle::displayMedium, 36, 700, false},
      {TextStyle::titleLarge, 26, 600, false},   {TextStyle::titleMedium, 22, 600, false},
      {TextStyle::bodyLarge, 20, 400, false},    {TextStyle::bodyMedium, 18, 400, false},
      {TextStyle::bodySmall, 16, 400, true},     {TextStyle::labelLarge, 14, 500, false},
      {TextStyle::labelMedium, 12, 500, false},  {TextStyle::labelSmall, 16, 400, true},
  };
  for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
    for (const Case& c : cases) {
      const TextStyleSpec& spec = theme.text(c.style);
      EXPECT_EQ(spec.size, c.size) << textStyleName(c.style).toStdString();
      EXPECT_EQ(spec.weight, c.weight) << textStyleName(c.style).toStdString();
      // The flag picks the expected colour from the theme under test, so one table serves both
      // looks although their colours differ.
      EXPECT_EQ(spec.color, c.secondary ? theme.onSurfaceVariant : theme.onSurface);
      EXPECT_EQ(spec.families.first(), "Inter");
    }
  }
  // Only the dark look sets buttons and rail labels in Outfit.
  EXPECT_EQ(AppTheme::lightTheme().buttonText.families.first(), "Inter");
  // The order matters: Qt tries the families from left to right, so Inter supplies the characters
  // that Outfit lacks.
  EXPECT_EQ(AppTheme::darkTheme().buttonText.families, QStringList({"Outfit", "Inter"}));
  EXPECT_EQ(AppTheme::darkTheme().railLabelSelected.families.first(), "Outfit");
  EXPECT_EQ(AppTheme::darkTheme().railLabelSelected.weight, 700);
  EXPECT_EQ(AppTheme::darkTheme().railLabelUnselected.weight, 500);
}

TEST(AppTheme, PrimaryTintTakesTheOpacityOfItsMode) {
  const QColor dark = AppTheme::primaryTint(true);
  EXPECT_EQ(dark.name(), "#9ba3ff");
  EXPECT_NEAR(dark.alphaF(), 0.22, 0.001);
  const QColor light = AppTheme::primaryTint(false);
  EXPECT_EQ(light.name(), "#1a227f");
  EXPECT_NEAR(light.alphaF(), 0.10, 0.001);
  // The override names the light opacity alone. In the light look 0.3 replaces 0.10, while in the
  // dark look the same argument leaves 0.22 in force.
  EXPECT_NEAR(AppTheme::primaryTint(false, {.light = 0.3}).alphaF(), 0.30, 0.001);
  EXPECT_NEAR(AppTheme::primaryTint(true, {.light = 0.3}).alphaF(), 0.22, 0.001);
}

// The whole application is light and one panel is dark. A label inside the panel must report the
// panel's primary, its page the application's, and a null widget falls back to the application's
// as well.
TEST(AppTheme, PrimaryOfFollowsASubtreeForcedDark) {
  applyTheme(AppTheme::lightTheme());
  QWidget page;
  auto* panel = new QWidget(&page);
  auto* inside = new QLabel(panel);
  applyTheme(AppTheme::darkTheme(), panel);
  EXPECT_EQ(AppTheme::primaryOf(inside), QColor(0x9B, 0xA3, 0xFF));
  EXPECT_EQ(AppTheme::primaryOf(&page), QColor(0x1A, 0x22, 0x7F));
  EXPECT_EQ(AppTheme::primaryOf(nullptr), QColor(0x1A, 0x22, 0x7F));
}

TEST(AppTheme, TheStyleSheetGivesWidgetsTheirRolesLook) {
  applyTheme(AppTheme::lightTheme());
  QWidget page;
  auto* title = new QLabel(QStringLiteral("Settings"), &page);
  setTextStyle(title, TextStyle::titleLarge);
  auto* pay = new QPushButton(QStringLiteral("Pay"), &page);
  setButtonKind(pay, ButtonKind::filled);
  new Card(&page);
  page.show();
  // Events posted by show() have to run before the fonts and palettes are read, since the style
  // sheet is applied to widgets as they are polished.
  QCoreApplication::processEvents();
  EXPECT_EQ(title->font().pixelSize(), 26);
  // DemiBold is weight 600 in Qt, the weight the style table above expects for titleLarge.
  EXPECT_EQ(title->font().weight(), QFont::DemiBold);
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0x0F, 0x10, 0x1A));
  EXPECT_EQ(pay->font().pixelSize(), 18);
  EXPECT_EQ(pay->palette().color(QPalette::ButtonText), QColor(Qt::white));
  // An ASSERT rather than an EXPECT, because the pointer found again below is dereferenced.
  ASSERT_NE(page.findChild<CardShadow*>(), nullptr);

  // The same widgets stay alive through the switch, so this proves that a change of look restyles
  // existing widgets and not just new ones.
  applyTheme(AppTheme::darkTheme());
  QCoreApplication::processEvents();
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0xE2, 0xE8, 0xF0));
  EXPECT_TRUE(page.findChild<CardShadow*>()->isHidden());  // dark cards have no shadow
  // The application's look outlives this test, so the light one is put back for whatever runs next
  // in the process.
  applyTheme(AppTheme::lightTheme());
}

// Every glyph of the text is a real glyph of a face that has the script.
void expectShaped(const QString& text, const QString& face) {
  QTextLayout layout(text);
  QFont font;
  font.setFamilies(AppFonts::textFamilies());
  font.setPixelSize(20);
  layout.setFont(font);
  // glyphRuns() reports laid out lines, so one line has to be created. With no width set, it takes
  // the whole text.
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  bool sawFace = false;
  int glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    // Glyph index 0 is the font's own "missing character" box, so it means the face could not show
    // the text.
    for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << "a missing glyph in " << text.toStdString();
    glyphs += static_cast<int>(run.glyphIndexes().size());
    // One run in the expected face is enough, as other runs, such as a space, may come from
    // another family in the list.
    sawFace = sawFace || run.rawFont().familyName() == face;
  }
  EXPECT_TRUE(sawFace) << text.toStdString() << " is not set in " << face.toStdString();
  // Shaping joins conjuncts and vowel signs: fewer glyphs than characters.
  EXPECT_LT(glyphs, text.size()) << text.toStdString();
}

TEST(AppFonts, HindiAndTamilAreShapedWithTheNotoFaces) {
  // The first word starts with क, a virama and ष: three characters that shaping joins into one
  // conjunct.
  expectShaped(QStringLiteral("क्षमा प्रिंटर"), QStringLiteral("Noto Sans Devanagari"));
  expectShaped(QStringLiteral("கொள்முதல் க்ஷ"), QStringLiteral("Noto Sans Tamil"));
}

TEST(ThemeModeNotifier, AFreshInstallIsLightAndWritesNothing) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  // Read once before the preferences are loaded and again afterwards, so a late change to dark
  // would be caught.
  EXPECT_FALSE(container.read(themeModeProvider));
  runTaskToCompletion(container.read(preferencesProvider)->load());
  QCoreApplication::processEvents();
  EXPECT_FALSE(container.read(themeModeProvider));
  EXPECT_FALSE(QFile::exists(folder.preferencesFile()));
}

TEST(ThemeModeNotifier, TwoTogglesEndWhereTheyStartedAndStoreIt) {
  TempAppFolder folder;
  {
    ProviderContainer container(folder.overrides());
    auto notifier = container.notifier(themeModeProvider);
    runTaskToCompletion(container.read(preferencesProvider)->load());
    runTaskToCompletion(notifier->toggleTheme());
    EXPECT_TRUE(container.read(themeModeProvider));
    runTaskToCompletion(notifier->toggleTheme());
    EXPECT_FALSE(container.read(themeModeProvider));
  }
  // The container is gone by now, so a new Preferences object can get the value from the file and
  // not from memory.
  Preferences reread(folder.preferencesFile());
  runTaskToCompletion(reread.load());
  EXPECT_EQ(reread.getBool(kDarkModeKey), false);
}

TEST(ThemeModeNotifier, TheStoredDarkModeArrivesWithoutAWait) {
  TempAppFolder folder;
  {
    Preferences prefs(folder.preferencesFile());
    runTaskToCompletion(prefs.setBool(kDarkModeKey, true));
  }
  // load() is not called in this test: reading the provider must be enough to bring the stored
  // value in, and polling allows for the time that takes.
  ProviderContainer container(folder.overrides());
  EXPECT_TRUE(waitUntil([&] { return container.read(themeModeProvider); }));
}

}  // namespace
}  // namespace morvado
