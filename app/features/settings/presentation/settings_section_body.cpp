/*
 * Turns a section key into the widget that edits that section. The key is looked up in a table of
 * plain function pointers, and the function found constructs the section with the caller's
 * container and parent. A key without an entry gives a null pointer, so the caller has to test the
 * result before using it.
 */
#include "features/settings/presentation/settings_section_body.h"

#include "core/widgets/update/app_update_info_card.h"
#include "features/settings/presentation/app_language_section.h"
#include "features/settings/presentation/app_tour_section.h"
#include "features/backup/presentation/backup_sync_content.h"
#include "features/settings/presentation/bill_number_section.h"
#include "features/settings/presentation/billing_preferences_section.h"
#include "features/settings/presentation/branding_section.h"
#include "features/settings/presentation/business_type_section.h"
#include "features/settings/presentation/currency_section.h"
#include "features/settings/presentation/customers_section.h"
#include "features/settings/presentation/kot_section.h"
#include "features/settings/presentation/operations_section.h"
#include "features/settings/presentation/order_type_section.h"
#include "features/settings/presentation/owner_dashboard_section.h"
#include "features/settings/presentation/printer_connection_section.h"
#include "features/settings/presentation/receipt_layout_section.h"
#include "features/settings/presentation/receipt_output_section.h"
#include "features/settings/presentation/register_role_section.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/table_management_section.h"
#include "features/settings/presentation/team_section.h"

#include <functional>
#include <map>

namespace morvado {

namespace {

// Gives each section class one function of the same signature, so that its address fits the table
// below. Section needs a constructor taking the container and a parent, as TeamSection has.
template <class Section>
QWidget* make(ProviderContainer& container, QWidget* parent) {
  // A non-null parent owns the new widget; with a null parent the caller does.
  return new Section(container, parent);
}

}  // namespace

QWidget* buildSettingsSectionBody(const QString& section, ProviderContainer& container, QWidget* parent) {
  namespace s = settings_section;
  using Builder = QWidget* (*)(ProviderContainer&, QWidget*);
  // Built on the first call and kept for later ones; it holds functions, not widgets, so two calls
  // with the same key give two separate widgets. A new section needs an entry here to get a body.
  static const std::map<QString, Builder> builders = {
      {s::branding, make<BrandingSection>},
      {s::businessType, make<BusinessTypeSection>},
      {s::currency, make<CurrencySection>},
      {s::appLanguage, make<AppLanguageSection>},
      {s::billingPrefs, make<BillingPreferencesSection>},
      {s::billNumber, make<BillNumberSection>},
      {s::customers, make<CustomersSection>},
      {s::printer, make<PrinterConnectionSection>},
      {s::receiptOutput, make<ReceiptOutputSection>},
      {s::receiptLayout, make<ReceiptLayoutSection>},
      {s::tables, make<TableManagementSection>},
      {s::orderType, make<OrderTypeSection>},
      {s::kot, make<KotSection>},
      {s::operations, make<OperationsSection>},
      {s::registerRole, make<RegisterRoleSection>},
      {s::team, make<TeamSection>},
      {s::ownerDashboard, make<OwnerDashboardSection>},
      {s::backup, make<BackupSyncContent>},
      {s::tour, make<AppTourSection>},
      {s::updates, make<AppUpdateInfoCard>},
  };
  const auto found = builders.find(section);
  // The match is exact and case-sensitive.
  return found == builders.end() ? nullptr : found->second(container, parent);
}

}  // namespace morvado
