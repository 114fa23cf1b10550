/*
 * Builds the sheet once and refills it per bill. The constructor creates the title, the reason row
 * and the three entry buttons, then calls offer(), which is also the way to reuse the sheet later.
 * A pressed entry stores its action in chosen_ and accepts the dialog, so the caller learns the
 * choice from chosen() after the sheet has closed.
 */
#include "features/hardware/presentation/bill_pdf_options_sheet.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/bill_receipt_pdf.h"
#include "core/widgets/device_snack_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const ShotRegistration kOptionsShot{"bill-pdf-options", [](ProviderContainer&) -> QWidget* {
  auto* host = new QWidget;
  auto* column = new QVBoxLayout(host);
  column->addStretch(1);
  const Bill bill{.id = 118, .totalAmount = 1249.5, .billNumber = 42, .invoiceNo = QStringLiteral("INV/24-25/0007")};
  auto* sheet = new BillPdfOptionsSheet(bill, CurrencyFormatter{.symbol = QStringLiteral("₹")},
                                        QStringLiteral("No printer connected."), host);
  // A QDialog is a window of its own even with a parent; plain widget flags let the host's layout
  // place it.
  sheet->setWindowFlags(Qt::Widget);
  column->addWidget(sheet);
  return host;
}};

}  // namespace

QString billPdfActionName(BillPdfAction action) {
  switch (action) {
    case BillPdfAction::share:
      return QStringLiteral("share");
    case BillPdfAction::save:
      return QStringLiteral("save");
    case BillPdfAction::print:
      return QStringLiteral("print");
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new action lacks a name.
  return {};
}

BillPdfOptionsSheet::BillPdfOptionsSheet(const Bill& bill, const CurrencyFormatter& money,
                                         const std::optional<QString>& reason, QWidget* parent)
    : QDialog(parent) {
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(8);
  auto* handle = new QFrame(this);
  handle->setFixedSize(36, 4);
  handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
  column->addWidget(handle, 0, Qt::AlignHCenter);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("billPdfTitle"));
  setTextStyle(title_, TextStyle::titleMedium);
  // Read after setTextStyle(), so that bold is added to the font the label has by then.
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  title_->setWordWrap(true);
  column->addWidget(title_);

  reasonRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(reasonRow_);
  row->setContentsMargins(0, 0, 0, 0);
  auto* icon = new MaterialIcon(QStringLiteral("print_disabled"), 18, IconStyle::outlined, reasonRow_);
  icon->setColor(kDeviceSnackOrange);
  row->addWidget(icon);
  reason_ = new QLabel(reasonRow_);
  reason_->setObjectName(QStringLiteral("billPdfReason"));
  reason_->setStyleSheet(QStringLiteral("color: %1;").arg(kDeviceSnackOrange.name()));
  reason_->setWordWrap(true);
  row->addWidget(reason_, 1);
  column->addWidget(reasonRow_);

  column->addWidget(addEntry(BillPdfAction::share, QStringLiteral("share"), QStringLiteral("Share PDF"),
                             QStringLiteral("WhatsApp, email, messages…")));
  column->addWidget(addEntry(BillPdfAction::save, QStringLiteral("download"), QStringLiteral("Download PDF"),
                             QStringLiteral("Save the bill as a file")));
  column->addWidget(addEntry(BillPdfAction::print, QStringLiteral("print"), QStringLiteral("Print to another printer"),
                             QStringLiteral("Use this device's normal print dialog")));
  // Must stay after the widgets are created: offer() writes to title_, reason_ and reasonRow_.
  offer(bill, money, reason);
}

// Dropping the old choice matters on reuse: if "Save" was pressed for one bill and the sheet is
// then dismissed for the next, chosen() is empty instead of still saying save.
void BillPdfOptionsSheet::offer(const Bill& bill, const CurrencyFormatter& money, const std::optional<QString>& reason) {
  chosen_.reset();
  title_->setText(QStringLiteral("Bill #") + billDisplayNumber(bill) + QStringLiteral(" · ") +
                  money.format(bill.totalAmount, true));
  reason_->setText(reason.value_or(QString()));
  // Only an absent reason hides the row; a reason that is present but empty still shows the icon.
  reasonRow_->setVisible(reason.has_value());
}

// The enum value is the array index: share 0, save 1, print 2. A further action needs a larger
// entries_ as well, and reordering the enum moves the slots with it.
QPushButton* BillPdfOptionsSheet::entry(BillPdfAction action) const { return entries_[int(action)]; }

QPushButton* BillPdfOptionsSheet::addEntry(BillPdfAction action, const QString& icon, const QString& title,
                                           const QString& subtitle) {
  auto* button = new QPushButton(this);
  setButtonKind(button, ButtonKind::text);
  button->setAccessibleName(title);
  // A push button's size hint follows its own text and icon, not a layout placed inside it, so the
  // room for two lines of text is set by hand.
  button->setMinimumHeight(56);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(16);
  row->addWidget(new MaterialIcon(icon, 24, IconStyle::outlined, button));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new QLabel(title, button);
  setTextStyle(heading, TextStyle::bodyLarge);
  auto* detail = new QLabel(subtitle, button);
  setTextStyle(detail, TextStyle::bodySmall);
  // The labels lie on top of the button; this lets the mouse act on the button beneath them.
  for (QLabel* label : {heading, detail}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(heading);
  texts->addWidget(detail);
  row->addLayout(texts, 1);
  connect(button, &QPushButton::clicked, this, [this, action] {
    // Stored before accept(), whose signals may already lead a listener to read chosen().
    chosen_ = action;
    accept();
  });
  entries_[int(action)] = button;
  return button;
}

}  // namespace morvado
