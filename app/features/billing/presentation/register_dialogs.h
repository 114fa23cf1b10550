// What the register opens: each dialog, page and mode panel lives in its own
// file; the register screen, its shortcuts and its pay row reach them here.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/add_item_prompts.h"
#include "features/hardware/data/barcode_scan_service.h"

#include <QString>

#include <memory>

class QWidget;

namespace morvado {

// Quick pay with the method ("Cash", "Card", "UPI" or a configured name): loyalty offer,
// UPI QR, checkout, receipt, KOT. True when a bill was saved.
Task<bool> performBillingQuickPay(QWidget* host, ProviderContainer& container, QString method);
// The full checkout page; true when a bill was saved there.
Task<bool> openCheckoutPage(QWidget* host, ProviderContainer& container);
void showManualItemDialog(QWidget* host, ProviderContainer& container);
void showBillDiscountDialog(QWidget* host, ProviderContainer& container);
// The add flow's questions (add-on picker, quantity and weight dialog) asked over this host.
std::shared_ptr<AddItemPrompts> registerAddItemPrompts(QWidget* host, ProviderContainer& container);
// A barcode found online, offered for import in its dialog over the host.
OffImportPrompt registerOffImportPrompt(QWidget* host, ProviderContainer& container);

QWidget* createQuickEntryView(ProviderContainer& container, QWidget* parent);
QWidget* createScanModeView(ProviderContainer& container, QWidget* parent);
void showCustomerSheet(QWidget* host, ProviderContainer& container);

void showHoldBillDialog(QWidget* host, ProviderContainer& container);
void showRecallBillDialog(QWidget* host, ProviderContainer& container);
void showEstimateSheet(QWidget* host, ProviderContainer& container);
void showClearCartDialog(QWidget* host, ProviderContainer& container);
void showRecentBillsDialog(QWidget* host, ProviderContainer& container);

}  // namespace morvado
