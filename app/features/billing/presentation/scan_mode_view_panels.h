// The scan mode as the register places it: the scanner view and its sidebar
// side by side (3 : 1), or below 840 pixels of its own width one of them at a
// time under a "Scan list" / "Summary" switch. Both stay alive in either form.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "features/hardware/data/barcode_scan_service.h"
#endif

#include "core/providers/provider_container.h"

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace morvado {

class ScannerView;
class ScannerSidebar;

class ScanModePanels : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCompactBelow = 840;

  ScanModePanels(ProviderContainer& container, OffImportPrompt importPrompt, QWidget* parent = nullptr);

  ScannerView* scanner() const { return scanner_; }
  ScannerSidebar* sidebar() const { return sidebar_; }
  bool compact() const { return compact_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool compact);

  ScannerView* scanner_;
  ScannerSidebar* sidebar_;
  QWidget* segments_;
  QPushButton* scanSegment_;
  QPushButton* summarySegment_;
  QHBoxLayout* wide_;
  QStackedWidget* stack_;
  bool compact_ = false;
};

}  // namespace morvado
