// Every settings section's body, from the feature that owns it.
#include "features/settings/presentation/settings_sections.h"

#include "core/widgets/update/app_update_info_card.h"
#include "features/backup/presentation/backup_sync_content.h"
#include "features/backup/presentation/bill_archive_block.h"
#include "features/billing/presentation/bill_number_section.h"
#include "features/hardware/presentation/printer_connection_section.h"
#include "features/hardware/presentation/receipt_layout_section.h"
#include "features/inventory/presentation/business_type_section.h"
#include "features/kitchen/presentation/table_management_section.h"
#include "features/owner/presentation/owner_dashboard_section.h"
#include "features/settings/presentation/app_language_section.h"
#include "features/settings/presentation/app_tour_section.h"
#include "features/settings/presentation/billing_preferences_section.h"
#include "features/settings/presentation/branding_section.h"
#include "features/settings/presentation/currency_section.h"
#include "features/settings/presentation/customers_section.h"
#include "features/settings/presentation/order_type_section.h"
#include "features/settings/presentation/receipt_output_section.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/team_section.h"
#include "features/staff/presentation/operations_section.h"
#include "features/staff/presentation/register_role_section.h"
#include "features/waiter/presentation/kot_section.h"

namespace morvado {

namespace {

// Pairs each section id with the function that builds its body. The settings feature sees only the
// ids and the registry, so it can show bodies from backup, billing, kitchen and others without
// including them. buildSection is named here for each widget type but not called, so making the
// registry creates no widgets.
SectionRegistry settingsSections() {
  namespace s = settings_section;
  // A new section needs an id in settings_section and a row here. The ids are named constants, so
  // a misspelt one does not compile, but a wrong pairing does: s::kot beside
  // TableManagementSection would show the tables under the kitchen ticket entry.
  return SectionRegistry({
      {s::branding, buildSection<BrandingSection>},
      {s::businessType, buildSection<BusinessTypeSection>},
      {s::currency, buildSection<CurrencySection>},
      {s::appLanguage, buildSection<AppLanguageSection>},
      {s::billingPrefs, buildSection<BillingPreferencesSection>},
      {s::billArchive, buildSection<BillArchiveBlock>},
      {s::billNumber, buildSection<BillNumberSection>},
      {s::customers, buildSection<CustomersSection>},
      {s::printer, buildSection<PrinterConnectionSection>},
      {s::receiptOutput, buildSection<ReceiptOutputSection>},
      {s::receiptLayout, buildSection<ReceiptLayoutSection>},
      {s::tables, buildSection<TableManagementSection>},
      {s::orderType, buildSection<OrderTypeSection>},
      {s::kot, buildSection<KotSection>},
      {s::operations, buildSection<OperationsSection>},
      {s::registerRole, buildSection<RegisterRoleSection>},
      {s::team, buildSection<TeamSection>},
      {s::ownerDashboard, buildSection<OwnerDashboardSection>},
      {s::backup, buildSection<BackupSyncContent>},
      {s::tour, buildSection<AppTourSection>},
      {s::updates, buildSection<AppUpdateInfoCard>},
  });
}

}  // namespace

// The Ref is unused, so the registry depends on no other provider and a changed setting does not
// rebuild it. Sections that must follow a setting have to watch it themselves.
const Provider<SectionRegistry> settingsSectionsProvider{"settingsSectionsProvider",
                                                         [](Ref&) { return settingsSections(); }};

}  // namespace morvado
