/*
 * Lets the user choose an active supplier or, when there are none, create one in the edit form.
 * showSupplierPicker reads the active suppliers first, and that result decides which dialog opens.
 * The choice dialog stores the clicked supplier and closes itself, and the coroutine then reads
 * the choice back. Without an accepted choice or a saved id the result is nullopt.
 */
#include "features/purchases/presentation/supplier_picker.h"

#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/purchases/data/supplier_repository.h"
#include "features/purchases/presentation/supplier_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

SupplierChoiceDialog::SupplierChoiceDialog(std::vector<Supplier> suppliers, QWidget* parent)
    : QDialog(parent), suppliers_(std::move(suppliers)) {
  setObjectName(QStringLiteral("supplierChoiceDialog"));
  setWindowTitle(QStringLiteral("Choose supplier"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Choose supplier"), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  list_ = new QListWidget(this);
  for (const Supplier& supplier : suppliers_) list_->addItem(supplier.name);
  column->addWidget(list_);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    // Rows were added in the order of suppliers_, so the row number is the index into it. chosen_
    // is set before accept() so that it is filled when the waiting coroutine resumes.
    chosen_ = suppliers_.at(static_cast<std::size_t>(list_->row(row)));
    accept();
  });
}

Task<std::optional<Supplier>> showSupplierPicker(QPointer<QWidget> context, ProviderContainer* container) {
  const std::shared_ptr<SupplierRepository> suppliers = container->read(supplierRepositoryProvider);
  std::vector<Supplier> active = co_await suppliers->activeSuppliers();
  // The widget may have been destroyed during the wait, and it is to be the dialog's parent.
  if (!context) co_return std::nullopt;
  if (!active.empty()) {
    QPointer<SupplierChoiceDialog> dialog = new SupplierChoiceDialog(std::move(active), context);
    const int code = co_await awaitDialog(dialog.data());
    // The parent can delete the dialog while it is open, so the QPointer is tested before the
    // choice is read and again before deleteLater().
    std::optional<Supplier> chosen = dialog && code == QDialog::Accepted ? dialog->chosen() : std::nullopt;
    if (dialog) dialog->deleteLater();
    co_return chosen;
  }
  const std::optional<std::int64_t> id = co_await showSupplierEditDialog(context, container, std::nullopt);
  if (!id) co_return std::nullopt;
  co_return co_await suppliers->getById(*id);
}

}  // namespace morvado
