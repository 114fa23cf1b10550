// What the dashboard shows and does for the features that own it: the header's
// bell and the sales chart are sections by key (dashboardSectionsProvider), a
// recent bill's buttons and the attendance chip of a member who may not manage
// are dashboardActionsProvider. app/app/dashboard_sections.cpp fills both, so
// the register, its shots and every test container show the same page.
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"
#include "core/widgets/section_registry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace morvado {

namespace dashboard_section {
inline const QString notificationBell = QStringLiteral("dashboard_bell");
inline const QString salesChart = QStringLiteral("dashboard_sales_chart");  // of the period's series, given sales
}  // namespace dashboard_section

struct DashboardActions {
  std::function<Task<void>(QWidget* host, ProviderContainer&, Bill)> previewBill;
  std::function<Task<void>(QWidget* host, ProviderContainer&, std::int64_t billId)> shareBillPdf;
  std::function<Task<void>(QWidget* host, ProviderContainer&, std::int64_t billId)> reprintBill;
  std::function<Task<void>(QPointer<QWidget> host, ProviderContainer*)> clockInOut;
};

extern const Provider<SectionRegistry> dashboardSectionsProvider;
extern const Provider<DashboardActions> dashboardActionsProvider;

}  // namespace morvado
