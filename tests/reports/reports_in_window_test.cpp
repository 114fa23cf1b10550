// The reports screen opened in the real window: a wide window shows the range
// of days on the range button from the first frame.
#include "features/reports/presentation/reports_routes.h"
#include "features/reports/presentation/reports_screen.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/wait_until.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::RealWindow;

class ReportsInWindow : public ::testing::TestWithParam<QSize> {};

TEST_P(ReportsInWindow, TheRangeButtonReadsItsDaysOnAWideWindow) {
  RealWindow window(GetParam());
  ASSERT_TRUE(window.ready());
  window.go(reportsLocation());
  auto* reports = window.pageAs<ReportsScreen>();
  ASSERT_NE(reports, nullptr);
  testing::settle();
  const QString label = reports->findChild<QPushButton*>(QStringLiteral("reportsRange"))->text();
  EXPECT_TRUE(label.contains(u'–')) << label.toStdString();
  EXPECT_EQ(label, reports->firstDay().toString(QStringLiteral("MMM d")) + QStringLiteral(" – ") +
                       reports->lastDay().toString(QStringLiteral("MMM d, yyyy")));
}

INSTANTIATE_TEST_SUITE_P(Screens, ReportsInWindow,
                         ::testing::Values(QSize(1200, 700), QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado
