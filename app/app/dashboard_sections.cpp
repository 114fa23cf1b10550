// The dashboard's parts that belong to other features: the notification bell,
// the sales chart, a recent bill's preview, PDF and reprint, and clocking in.
#include "features/dashboard/presentation/dashboard_sections.h"

#include "core/l10n/currency_notifier.h"
#include "core/router/go_router_provider.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/presentation/bill_preview_dialog.h"
#include "features/dashboard/data/dashboard_stats.h"
#include "features/billing/presentation/bill_pdf_sharing.h"
#include "features/billing/presentation/bill_reprint.h"
#include "features/notifications/presentation/notification_bell.h"
#include "features/notifications/presentation/notifications_routes.h"
#include "features/reports/presentation/daily_sales_line_chart.h"
#include "features/staff/presentation/clock_in_out_dialog.h"

namespace morvado {

namespace {

QWidget* buildNotificationBell(ProviderContainer& container, QWidget* parent) {
  // The router is looked up at the press and not kept, so the bell uses the one that is current
  // then. The container is held by reference and must outlive the bell.
  return new NotificationBell(
      container, [&container] { container.read(goRouterProvider)->push(notificationsLocation()); }, parent);
}

QWidget* buildSalesChart(ProviderContainer& container, QWidget* parent) {
  // Requires loaded statistics: the value is dereferenced directly, so build this section only
  // once the stats have arrived. Series, theme and currency are handed over as they are at this
  // moment.
  return new DailySalesLineChart(container.read(dashboardStatsProvider).value()->dailySeries,
                                 container.read(themeModeProvider), container.read(currencyProvider), parent);
}

}  // namespace

const Provider<SectionRegistry> dashboardSectionsProvider{
    "dashboardSectionsProvider", [](Ref&) {
      // Maps section ids to builder functions. Nothing is built here; a widget comes from calling
      // the function with a container and a parent.
      return SectionRegistry({{dashboard_section::notificationBell, buildNotificationBell},
                              {dashboard_section::salesChart, buildSalesChart}});
    }};

const Provider<DashboardActions> dashboardActionsProvider{
    "dashboardActionsProvider", [](Ref&) {
      // The lambda gives shareBillPdf the plain three-argument form this action takes. The other
      // functions are passed directly, so their signatures must match the fields of
      // DashboardActions.
      return DashboardActions{.previewBill = showBillPreview,
                              .shareBillPdf = [](QWidget* host, ProviderContainer& container,
                                                 std::int64_t billId) { return shareBillPdf(host, container, billId); },
                              .reprintBill = reprintBill,
                              .clockInOut = showClockInOutDialog};
    }};

}  // namespace morvado
