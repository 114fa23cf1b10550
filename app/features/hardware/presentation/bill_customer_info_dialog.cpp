/*
 * Builds a small form that holds the customer's name and phone, prefilled from the bill. It only
 * collects text: the bill is taken by const reference and not written, so the caller looks at the
 * dialog result first and then reads the two getters.
 */
#include "features/hardware/presentation/bill_customer_info_dialog.h"

#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kColumnWidth = 360;

}  // namespace

BillCustomerInfoDialog::BillCustomerInfoDialog(const Bill& bill, QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(bill.customerName.value_or(QString()), this)),
      phone_(new QLineEdit(bill.customerPhone.value_or(QString()), this)) {
  setWindowTitle(QStringLiteral("Bill information"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Bill information"), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  for (auto [label, field] : {std::pair{QStringLiteral("Customer name"), name_},
                              std::pair{QStringLiteral("Customer phone"), phone_}}) {
    auto* caption = new QLabel(label, this);
    setInputLabel(caption);
    field->setFixedWidth(kColumnWidth);
    column->addWidget(caption);
    column->addWidget(field);
  }
  // The hint steers on-screen keyboards only; it validates nothing, so letters typed on a hardware
  // keyboard still reach customerPhone().
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* skip = new QPushButton(QStringLiteral("Skip"), this);
  setButtonKind(skip, ButtonKind::text);
  connect(skip, &QPushButton::clicked, this, &QDialog::reject);
  // In button text "&&" shows one ampersand; a single "&" would mark a shortcut key instead.
  auto* save = new QPushButton(QStringLiteral("Save && print"), this);
  setButtonKind(save, ButtonKind::filled);
  save->setDefault(true);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(skip);
  buttons->addWidget(save);
  column->addLayout(buttons);
}

// A cleared field gives an empty string, not an absent value as in the bill's optional.
QString BillCustomerInfoDialog::customerName() const { return name_->text().trimmed(); }

QString BillCustomerInfoDialog::customerPhone() const { return phone_->text().trimmed(); }

}  // namespace morvado
