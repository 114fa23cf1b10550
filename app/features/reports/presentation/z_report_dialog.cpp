/*
 * Turns a ZReportData into lines of text and shows them in a dialog of fixed width. zReportLines
 * sets the wording and the order, setReport gives each line its label by position, and lines()
 * reads the texts back from those labels. The screenshot entry opens the dialog with a range
 * alone, seeds the sales fixture, then loads the report and puts it in through setReport.
 */
#include "features/reports/presentation/z_report_dialog.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/currency.h"
#include "core/widgets/card.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/reports/presentation/sales_shot_fixture.h"

#include <QPointer>

#include <algorithm>

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kZReportWidth = 360;
const QString kZReportDayForm = QStringLiteral("MMM d, yyyy");

// The symbol always shows here, whatever the totals-only setting says.
QString zReportAmount(const QString& symbol, Money amount) { return formatCurrencyAmount(symbol, amount.rupees()); }

// The object name has to begin with "zReport", since lines() picks out the labels by that prefix.
// A weight of 400 is left to the default font.
QLabel* zReportLine(const QString& text, const char* name, int weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  if (weight > 400) label->setStyleSheet(QStringLiteral("font-weight: %1;").arg(weight));
  return label;
}

// Seeding has to finish before the load, or the report would miss the fixture's bills. The dialog
// can be closed during either wait, hence the QPointer and the check.
Task<void> settleZReportShot(ProviderContainer* container, QPointer<ZReportDialog> dialog, ReportRange range) {
  co_await seedSalesShot(*container);
  const ZReportData z = co_await ZReportData::load(container->read(appDatabaseProvider)->reports(), range);
  if (dialog) dialog->setReport(z);
}

// The month of the sales fixture, as the reports screen opens on it.
const ShotRegistration kZReportShot{"z-report", [](ProviderContainer& container, const ShotOptions&) {
                                      const QDate today = container.read(clockProvider)->now().date();
                                      // With 31 March as today, the range starts on 1 March.
                                      const ReportRange range = ReportRange::days(today.addDays(-30), today);
                                      // Only the range is filled in here; the figures follow
                                      // through setReport when the shot settles.
                                      auto* dialog = new ZReportDialog(ZReportData{.range = range},
                                                                       container.read(currencyProvider));
                                      return ShotSubject{dialog, [dialog = QPointer(dialog), &container, range] {
                                                           return settleZReportShot(&container, dialog, range);
                                                         }};
                                    }};

}  // namespace

// The first five positions are fixed: range, bills, gross sales, modified bills and the heading.
// setReport relies on them. Without tenders the list ends with the heading.
QStringList zReportLines(const ZReportData& z, const QString& currencySymbol) {
  QStringList lines{z.range.firstDay().toString(kZReportDayForm) + QStringLiteral(" \u2192 ") +
                        z.range.lastDay().toString(kZReportDayForm),
                    QStringLiteral("Bills: %1").arg(z.billCount),
                    zReportAmount(currencySymbol, z.totalRevenue) + QStringLiteral(" gross sales"),
                    QStringLiteral("Modified bills: %1").arg(z.modifiedBillCount), QStringLiteral("By payment mode")};
  for (const TenderTotal& tender : z.tenders) {
    // arg() fills in the count before the payment mode is joined on, so a percent sign in a mode's
    // name is left alone. Two cash bills read "Cash: 2 bills, " and then the amount.
    lines << tender.paymentMode + QStringLiteral(": %1 bills, ").arg(tender.count) +
                 zReportAmount(currencySymbol, tender.total);
  }
  return lines;
}

ZReportDialog::ZReportDialog(const ZReportData& z, const QString& currencySymbol, QWidget* parent)
    : QDialog(parent), symbol_(currencySymbol) {
  setObjectName(QStringLiteral("zReportDialog"));
  setWindowTitle(QStringLiteral("Z-report (summary)"));
  auto* column = new QVBoxLayout(this);
  // As large as what it shows, whatever the window.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFixedWidth(kZReportWidth);
  column->addWidget(scroll_, 1);
  addDialogButtonRow(this, column);
  // Comes last because setReport needs both symbol_ and the scroll area made above.
  setReport(z);
}

// Builds a fresh body on each call instead of changing labels, because the number of tender lines
// differs between reports.
void ZReportDialog::setReport(const ZReportData& z) {
  auto* body = new QWidget;
  auto* lines = new QVBoxLayout(body);
  lines->setContentsMargins(0, 4, 0, 4);
  lines->setSpacing(6);
  const QStringList texts = zReportLines(z, symbol_);
  lines->addWidget(zReportLine(texts[0], "zReportRange", 600, body));
  lines->addWidget(zReportLine(texts[1], "zReportBills", 400, body));
  lines->addWidget(zReportLine(texts[2], "zReportGross", 400, body));
  lines->addWidget(zReportLine(texts[3], "zReportModified", 400, body));
  lines->addWidget(new Divider(body));
  lines->addWidget(zReportLine(texts[4], "zReportByMode", 700, body));
  // Tender lines start after the five fixed ones: with two payment modes there are seven texts,
  // and this loop adds numbers 5 and 6.
  for (qsizetype index = 5; index < texts.size(); ++index) {
    lines->addWidget(zReportLine(texts[index], "zReportTender", 400, body));
  }
  lines->addStretch();
  scroll_->setWidget(body);  // the one shown before goes with it
  // Up to 420 the area grows with its content: a body of 200 gets 208, while one of 600 gets 420
  // and scrolls.
  scroll_->setMinimumHeight(std::min(body->sizeHint().height() + 8, 420));
}

// Qt lists children in the order they were added, and setReport creates the labels from top to
// bottom, so the result matches the screen. The prefix keeps out labels that are not report lines.
QStringList ZReportDialog::lines() const {
  QStringList shown;
  for (const QLabel* label : scroll_->widget()->findChildren<QLabel*>()) {
    if (label->objectName().startsWith(QStringLiteral("zReport"))) shown << label->text();
  }
  return shown;
}

}  // namespace morvado
