// The GST returns page in the real window: its missing-GSTIN warning goes as
// soon as the owner has saved a valid GSTIN through "Fix", without opening the
// page again.
#include "billing/valid_gstin.h"
#include "features/gst/presentation/gst_filing_screen.h"
#include "features/gst/presentation/gst_routes.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/presentation/shop_profile_screen.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::RealWindow;

// Looks at every label of that name and asks for both visibility and text, because a hidden label
// can keep its old warning.
bool showsGstinWarning(QWidget* page) {
  for (QLabel* text : page->findChildren<QLabel*>(QStringLiteral("gstWarningText"))) {
    if (text->isVisible() && text->text().contains(QStringLiteral("GSTIN is missing or invalid"))) return true;
  }
  return false;
}

TEST(GstFilingInWindow, TheMissingGstinWarningGoesOnceAValidOneIsSaved) {
  RealWindow window({1366, 768});
  ASSERT_TRUE(window.ready());
  window.push(gstFilingLocation());
  auto* filing = window.pageAs<GstFilingScreen>();
  ASSERT_NE(filing, nullptr);
  ASSERT_EVENTUALLY(showsGstinWarning(filing));

  QPushButton* fix = filing->findChild<QPushButton*>(QStringLiteral("gstWarningFix"));
  ASSERT_NE(fix, nullptr);
  QTest::mouseClick(fix, Qt::LeftButton);
  ShopProfileScreen* profile = nullptr;
  ASSERT_EVENTUALLY((profile = window.pageAs<ShopProfileScreen>()) != nullptr && profile->isVisible());
  // A disabled field takes no key presses, so typing has to wait until it is enabled.
  ASSERT_EVENTUALLY(profile->taxIdField()->isEnabled());
  profile->taxIdField()->setFocus();
  // The text has fourteen characters. A GSTIN has fifteen, the last being a check character
  // computed from the others, which the helper supplies.
  const QString gstin = testing::gstinOf(QStringLiteral("29ABCDE1234F1Z"));
  QTest::keyClicks(profile->taxIdField(), gstin);
  QTest::mouseClick(testing::visibleButton(profile, QStringLiteral("Save Profile")), Qt::LeftButton);
  // Waits until the profile holds the new number, so that leaving the page cannot overtake the
  // save.
  ASSERT_EVENTUALLY(window.container().read(shopProfileProvider).taxId == gstin);
  window.typeKey(Qt::Key_Escape);  // back to the returns page
  // Comparing with the first pointer proves that this is the same page and not one built afresh,
  // so the warning can only go if the open page follows the profile.
  ASSERT_EVENTUALLY(window.pageAs<GstFilingScreen>() == filing && filing->isVisible());
  ASSERT_EVENTUALLY(!showsGstinWarning(filing));
}

}  // namespace
}  // namespace morvado
