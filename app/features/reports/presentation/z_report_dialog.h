// The Z-report of a range on screen: bills, gross sales, modified bills and the split by payment mode. It is
// neither printed nor saved; each opening reads the database again.
//
//   auto* dialog = new ZReportDialog(z, container.read(currencyProvider), screen);
#pragma once

#include "features/reports/data/z_report_data.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QScrollArea;

namespace morvado {

class ZReportDialog : public QDialog {
 public:
  ZReportDialog(const ZReportData& z, const QString& currencySymbol, QWidget* parent = nullptr);

  // Shows another report in place of the one shown.
  void setReport(const ZReportData& z);
  // Every line as shown, top to bottom, the heading "By payment mode" included.
  QStringList lines() const;

 private:
  QString symbol_;
  QScrollArea* scroll_ = nullptr;
};

// The lines of the report, "Bills: 3", "₹190.00 gross sales", …, one per payment mode at the end.
QStringList zReportLines(const ZReportData& z, const QString& currencySymbol);

}  // namespace morvado
