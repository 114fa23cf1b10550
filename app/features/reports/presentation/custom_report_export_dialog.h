// "Custom export": the owner ticks any of the ten reports and saves them for the reports screen's days, one as a
// CSV file, several as one ZIP of CSV files. Every opening starts with Bills and Daily sales ticked. A failed export
// says so and keeps the dialog open with the same choice; a cancelled save dialog writes nothing and closes it.
//
//   showCustomReportExportDialog(screen, container, screen->queryRange());
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/reports/data/custom_report_type.h"
#include "features/reports/data/report_range.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <set>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace morvado {

class CircularProgressIndicator;

class CustomReportExportDialog : public QDialog {
 public:
  // `range`: whole days, as the reports screen shows them.
  CustomReportExportDialog(ProviderContainer& container, ReportRange range, QWidget* parent = nullptr);

  const std::set<CustomReportType>& selected() const { return selected_; }
  bool exporting() const { return exporting_; }
  QPushButton* exportButton() const { return export_; }
  QCheckBox* checkBoxOf(CustomReportType type) const { return checks_.at(type); }
  // The section's "Select all" / "Clear": 0 for the sales reports, 1 for the master data.
  QPushButton* sectionToggle(int section) const { return toggles_.at(static_cast<std::size_t>(section)); }

 private:
  struct Section {
    std::vector<CustomReportType> types;
    QPushButton* toggle = nullptr;
  };

  QWidget* sectionHeader(const QString& title, std::size_t section, QWidget* parent);
  QWidget* reportTile(CustomReportType type, QWidget* parent);
  void choose(CustomReportType type, bool on);
  void toggleAll(bool select, const std::vector<CustomReportType>& types);
  void startExport();
  void refresh();
  static Task<void> exportSteps(QPointer<CustomReportExportDialog> dialog, ProviderContainer* container,
                                std::set<CustomReportType> chosen, ReportRange range);

  ProviderContainer& container_;
  ReportRange range_;
  std::set<CustomReportType> selected_{CustomReportType::bills, CustomReportType::dailySales};
  bool exporting_ = false;
  std::map<CustomReportType, QCheckBox*> checks_;
  std::vector<Section> sections_;
  std::vector<QPushButton*> toggles_;
  QPushButton* cancel_ = nullptr;
  QPushButton* export_ = nullptr;
  CircularProgressIndicator* spinner_ = nullptr;
};

// Opens the dialog window-modal over `host`; it goes when closed.
void showCustomReportExportDialog(QWidget* host, ProviderContainer& container, ReportRange range);

}  // namespace morvado
