// A card's shadow: drawn as Qt's drop shadow draws it, following its card, and
// never the reason the card's other contents are drawn again.
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/card_shadow.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/settings/presentation/settings_routes.h"
#include "support/real_window.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace morvado::testing {
namespace {

// How many times each watched widget was painted.
class PaintCounter : public QObject {
 public:
  // Starts the count at 0 straight away, so a widget that is never painted still counts as
  // watched.
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    counts_[widget] = 0;
  }
  int watched() const { return static_cast<int>(counts_.size()); }
  int paints() const {
    int total = 0;
    for (int count : counts_) total += count;
    return total;
  }

 protected:
  // Returning false passes the event on to the widget, so counting leaves the painting itself
  // unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[watched];
    return false;
  }

 private:
  // The pointers serve as keys and are not followed, so an entry does no harm if its widget is
  // deleted.
  QHash<QObject*, int> counts_;
};

// Counts the descendants of type W that can be seen. isVisible() is false when any ancestor is
// hidden, so widgets on a page that is not shown are left out.
template <class W>
int visibleOn(QWidget* page) {
  int count = 0;
  for (W* widget : page->findChildren<W*>()) count += widget->isVisible() ? 1 : 0;
  return count;
}

// Compares red, green and blue at each pixel and returns the worst difference, leaving alpha out.
// For (244, 245, 248) against (242, 245, 249) that is 2. The loops run over the size of `a`, so
// `b` must be at least as large.
int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

TEST(CardShadowTest, ItLooksLikeQtsDropShadowAndFollowsItsCard) {
  applyTheme(AppTheme::lightTheme());
  QWidget page;
  page.resize(560, 200);
  page.setObjectName(QStringLiteral("page"));
  // Naming the object in the selector keeps the background off the child widgets, which would
  // otherwise take it over and spoil the comparison.
  page.setStyleSheet(QStringLiteral("#page { background: #F4F5F8; }"));
  auto* card = new Card(&page);
  card->setGeometry(20, 20, 240, 120);
  // Qt's own drop shadow on a frame drawn like a card, beside it.
  auto* reference = new QFrame(&page);
  reference->setObjectName(QStringLiteral("reference"));
  const ThemeData theme = AppTheme::lightTheme();
  // Writes a colour for a Qt style sheet, where alpha may be given from 0 to 255 just as
  // QColor::alpha() returns it.
  const auto rgba = [](const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
  };
  reference->setStyleSheet(QStringLiteral("#reference { background: %1; border: 1px solid %2; border-radius: %3px; }")
                               .arg(rgba(theme.cardColor), rgba(theme.cardBorder))
                               .arg(theme.cardRadius));
  reference->setGeometry(300, 20, 240, 120);
  auto* qtShadow = new QGraphicsDropShadowEffect(reference);
  qtShadow->setColor(theme.cardShadow);
  qtShadow->setBlurRadius(3);
  qtShadow->setOffset(0, 1);
  // The widget takes ownership of the effect.
  reference->setGraphicsEffect(qtShadow);
  page.show();
  QApplication::processEvents();

  const QImage drawn = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Each crop starts 10 pixels left of and above its frame: 10 for the card at x 20, 290 for the
  // reference at x 300. Frame and shadow thus fall on the same pixels in both images.
  const QImage ours = drawn.copy(QRect(10, 10, 260, 140));
  const QImage qts = drawn.copy(QRect(290, 10, 260, 140));
  // Two steps out of 255 are allowed per channel, for small rounding differences between the two
  // ways of drawing.
  EXPECT_LE(largestChannelDifference(ours, qts), 2);
  // The card ends at row 139 of the page. Row 131 of the crop is page row 141, within the shadow,
  // and row 139 is page row 149, beyond it, so the first must be darker than the second.
  EXPECT_LT(qRed(ours.pixel(130, 131)), qRed(ours.pixel(130, 139))) << "a shadow shows under the card";

  auto* shadow = page.findChild<CardShadow*>();
  ASSERT_NE(shadow, nullptr);
  card->setGeometry(40, 30, 200, 100);
  // The shadow reaches 3 pixels past the card on each side and is moved down by 1. A card at (40,
  // 30) of 200 by 100 gives left 40 - 3 = 37, top 30 - 3 + 1 = 28, width 200 + 6 and height 100 +
  // 6.
  EXPECT_EQ(shadow->geometry(), QRect(37, 28, 206, 106));
  card->hide();
  // Checked without an event loop turn in between, so the shadow must go in the same call that
  // hides the card; the changes of theme below do get a turn first.
  EXPECT_TRUE(shadow->isHidden());
  card->show();
  EXPECT_FALSE(shadow->isHidden());

  applyTheme(AppTheme::darkTheme());
  QApplication::processEvents();
  EXPECT_TRUE(shadow->isHidden()) << "dark cards have no shadow";
  applyTheme(AppTheme::lightTheme());
  QApplication::processEvents();
  EXPECT_FALSE(shadow->isHidden());
}

// A running backup's bar changes every half second over the settings page's cards; only what lies under the
// bar is drawn again, not the cards' other contents.
TEST(CardShadowTest, AMessageChangingOverACardDrawsNothingElseOfTheCard) {
  RealWindow window({1366, 768});
  ASSERT_TRUE(window.ready());
  window.go(settingsLocation(SettingsCategory::backup));
  // The button belongs to the backup page, so finding it tells that the page has been built.
  ASSERT_EVENTUALLY(window.root().findChild<QPushButton*>(QStringLiteral("downloadBackupButton")) != nullptr);
  showAppSnackBar(QStringLiteral("Backing up"), kSnackBarGreen);
  SnackBar* bar = nullptr;
  // The condition also assigns `bar`, so once it holds the pointer is ready for use below.
  ASSERT_EVENTUALLY((bar = scaffoldMessengerKey()->current()) != nullptr && bar->isVisible());

  // Bar, cards and labels have different parents, so all positions are mapped to the root before
  // they are compared.
  const QRect barArea(bar->mapTo(&window.root(), QPoint(0, 0)), bar->size());
  PaintCounter counter;
  for (Card* card : window.page()->findChildren<Card*>()) {
    if (!card->isVisible() || !QRect(card->mapTo(&window.root(), QPoint(0, 0)), card->size()).intersects(barArea)) continue;
    for (QLabel* label : card->findChildren<QLabel*>()) {
      const QRect area(label->mapTo(&window.root(), QPoint(0, 0)), label->size());
      // Labels under the bar are left out, since they have to be drawn again when the bar changes.
      // The watched ones share a card with the bar but lie clear of it.
      if (label->isVisible() && !area.intersects(barArea)) counter.watch(label);
    }
  }
  // With nothing watched, the comparison at the end would hold as 0 == 0 and prove nothing.
  ASSERT_GT(counter.watched(), 0) << "a card lies under the bar, with labels away from it";
  // The page as it first comes is drawn whole; then it stands still.
  ASSERT_EVENTUALLY([&] {
    // One turn of the event loop without a new paint counts as standing still.
    const int before = counter.paints();
    QApplication::processEvents();
    return counter.paints() == before;
  }());

  const int settled = counter.paints();
  for (int i = 1; i <= 5; ++i) {
    // The text differs in each round, so the bar has something new to draw each time. Handling
    // events inside the loop keeps the five changes from being merged into one repaint.
    bar->setMessage(QStringLiteral("Backing up… %1 of 5").arg(i));
    QApplication::processEvents();
  }
  EXPECT_EQ(counter.paints(), settled);
}

// Qt restyles every widget when the look changes; the shadows under the cards on screen go and come back with it.
TEST(CardShadowTest, TheOwnerTurnsTheLookDarkAndBackWithCardsOnScreen) {
  RealWindow window({1366, 768});
  ASSERT_TRUE(window.ready());
  window.go(settingsLocation(SettingsCategory::backup));
  ASSERT_EVENTUALLY(window.root().findChild<QPushButton*>(QStringLiteral("downloadBackupButton")) != nullptr);
  // Both counts are lambdas so that they look at the page afresh at each use, after the look has
  // changed.
  const auto cards = [&] { return visibleOn<Card>(window.page()); };
  const auto shadows = [&] { return visibleOn<CardShadow>(window.page()); };
  ASSERT_GT(cards(), 0);
  EXPECT_EQ(shadows(), cards());

  for (const bool dark : {true, false}) {
    // Looked up again in each pass, so no pointer is carried across a change of look.
    auto* toggle = window.root().findChild<QToolButton*>(QStringLiteral("themeToggle"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.container().read(themeModeProvider) == dark);
    QApplication::processEvents();
    // Without a visible card, the light pass would compare 0 with 0.
    ASSERT_GT(cards(), 0);
    EXPECT_EQ(shadows(), dark ? 0 : cards());
  }
}

}  // namespace
}  // namespace morvado::testing
