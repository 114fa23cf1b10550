// The items screen's Export action: its own button visual, opening the menu of
// the export and the blank templates.
#pragma once

#include "core/providers/provider_container.h"

#include <QMenu>
#include <QWidget>

#include <functional>

namespace morvado {

enum class ItemExportFormat { excel, csv, templateExcel, templateCsv };

// The menu's entries in order: both exports, a divider, both templates.
QMenu* buildItemExportMenu(QWidget* parent, std::function<void(ItemExportFormat)> choose);

class ItemExportMenuButton : public QWidget {
 public:
  // `visual` is shown and takes no taps; a tap anywhere opens the menu, whose
  // choice runs runItemBulkExport from this button.
  ItemExportMenuButton(ProviderContainer& container, QWidget* visual, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ProviderContainer& container_;
};

}  // namespace morvado
