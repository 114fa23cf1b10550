#include "features/purchases/presentation/supplier_picker.h"

#include "core/widgets/theme_roles.h"
#include "features/inventory/presentation/modal_dialog.h"
#include "features/purchases/data/supplier_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    chosen_ = suppliers_.at(static_cast<std::size_t>(list_->row(row)));
    accept();
  });
}

NewSupplierDialog::NewSupplierDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("newSupplierDialog"));
  setWindowTitle(QStringLiteral("New supplier"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("New supplier"), this);
  setTextStyle(title, TextStyle::titleLarge);
  auto* label = new QLabel(QStringLiteral("Name"), this);
  setInputLabel(label);
  name_ = new QLineEdit(this);
  column->addWidget(title);
  column->addWidget(label);
  column->addWidget(name_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  setButtonKind(save, ButtonKind::filled);
  save->setEnabled(false);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  connect(name_, &QLineEdit::textChanged, save, [this, save] { save->setEnabled(!name().isEmpty()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

QString NewSupplierDialog::name() const { return name_->text().trimmed(); }

Task<std::optional<Supplier>> showSupplierPicker(QPointer<QWidget> context, ProviderContainer& container) {
  const std::shared_ptr<SupplierRepository> suppliers = container.read(supplierRepositoryProvider);
  std::vector<Supplier> active = co_await suppliers->activeSuppliers();
  if (!context) co_return std::nullopt;
  if (!active.empty()) {
    QPointer<SupplierChoiceDialog> dialog = new SupplierChoiceDialog(std::move(active), context);
    const int code = co_await awaitDialog(dialog.data());
    std::optional<Supplier> chosen = dialog && code == QDialog::Accepted ? dialog->chosen() : std::nullopt;
    if (dialog) dialog->deleteLater();
    co_return chosen;
  }
  QPointer<NewSupplierDialog> dialog = new NewSupplierDialog(context);
  const int code = co_await awaitDialog(dialog.data());
  const QString name = dialog && code == QDialog::Accepted ? dialog->name() : QString();
  if (dialog) dialog->deleteLater();
  if (name.isEmpty()) co_return std::nullopt;
  co_return co_await suppliers->add(name);
}

}  // namespace morvado
