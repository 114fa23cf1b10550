/*
 * Makes the callback with which a barcode lookup can open the product import dialog over a given
 * widget.
 */
#include "features/billing/presentation/register_dialogs.h"
#include "features/inventory/presentation/off_product_import_dialog.h"

#include <QPointer>

namespace morvado {

OffImportPrompt registerOffImportPrompt(QWidget* host, ProviderContainer& container) {
  // The host is held weakly and reads as null once destroyed; the container is held by reference
  // and must outlive the callback.
  return [host = QPointer<QWidget>(host), &container](std::int64_t categoryId, OffProduct product) {
    return showOffProductImportDialog(host, container, categoryId, std::move(product));
  };
}

}  // namespace morvado
