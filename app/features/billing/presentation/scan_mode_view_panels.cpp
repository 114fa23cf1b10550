/*
 * Hosts one scanner view and one sidebar and moves the same two widgets between a row and a stack
 * as the width changes. The constructor creates both once, builds the switch and settles on the
 * wide form. Later resizes pass their width to arrange(), which does work only when the form
 * changes. In the compact form the ids of the switch's buttons serve as page numbers of the stack.
 */
#include "features/billing/presentation/scan_mode_view_panels.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/quick_entry_view_shot_sample.h"
#include "features/billing/presentation/quick_entry_view_lookup.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/scan_mode_view.h"
#include "features/billing/presentation/scan_mode_view_sidebar.h"
#include "features/billing/presentation/print_last_bill.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace morvado {

namespace {

QPushButton* segment(const QString& icon, const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setCheckable(true);
  button->setIcon(materialIcon(icon, 18, IconStyle::outlined, parent->palette().color(QPalette::ButtonText)));
  setButtonKind(button, ButtonKind::outlined);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

ScanModePanels::ScanModePanels(ProviderContainer& container, OffImportPrompt importPrompt, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("scanModePanels"));
  scanner_ = new ScannerView(container, std::move(importPrompt), this);
  sidebar_ = new ScannerSidebar(container, this);
  connect(sidebar_, &ScannerSidebar::printLastRequested, this,
          [this, &container] { spawn(printLastBill(this, container)); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  segments_ = new QWidget(this);
  auto* segmentRow = new QHBoxLayout(segments_);
  segmentRow->setContentsMargins(12, 8, 12, 0);
  segmentRow->setSpacing(0);
  scanSegment_ = segment(QStringLiteral("barcode_reader"), QStringLiteral("Scan list"), segments_);
  summarySegment_ = segment(QStringLiteral("receipt_long"), QStringLiteral("Summary"), segments_);
  auto* group = new QButtonGroup(this);
  // The ids must equal the order in which arrange() adds the pages: 0 is the scanner, 1 the
  // sidebar.
  group->addButton(scanSegment_, 0);
  group->addButton(summarySegment_, 1);
  scanSegment_->setChecked(true);
  segmentRow->addWidget(scanSegment_);
  segmentRow->addWidget(summarySegment_);
  column->addWidget(segments_);

  auto* body = new QWidget(this);
  wide_ = new QHBoxLayout(body);
  wide_->setContentsMargins(0, 0, 0, 0);
  wide_->setSpacing(0);
  stack_ = new QStackedWidget(body);
  wide_->addWidget(stack_);
  column->addWidget(body, 1);
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { stack_->setCurrentIndex(id); });
  // arrange() returns early when the form is unchanged, so the opposite value is set first to
  // force the initial wide layout.
  compact_ = true;
  arrange(false);
}

void ScanModePanels::resizeEvent(QResizeEvent* event) {
  // The bound itself is wide: 839 pixels gives the stack, 840 the row.
  arrange(event->size().width() < kCompactBelow);
  QWidget::resizeEvent(event);
}

void ScanModePanels::arrange(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  segments_->setVisible(compact);
  if (compact) {
    wide_->removeWidget(scanner_);
    wide_->removeWidget(sidebar_);
    stack_->addWidget(scanner_);
    stack_->addWidget(sidebar_);
    // The checked button remembers the choice while the wide form is shown, so narrowing again
    // returns to the same page.
    stack_->setCurrentIndex(summarySegment_->isChecked() ? 1 : 0);
    stack_->show();
  } else {
    stack_->removeWidget(scanner_);
    stack_->removeWidget(sidebar_);
    stack_->hide();
    wide_->addWidget(scanner_, 3);
    wide_->addWidget(sidebar_, 1);
    // A stack keeps its non-current page hidden, so both widgets need an explicit show once they
    // are back in the row.
    scanner_->show();
    sidebar_->show();
  }
}

namespace {

// Being a namespace-scope object, this registers the sample during static initialisation, without
// a call from elsewhere.
const ShotRegistration kScanModeShot{"scan-mode", [](ProviderContainer& container, const ShotOptions&) {
  return panelOverSampleCatalogue(container, {.linesInCart = 3}, [&container](QWidget* holder) -> QWidget* {
    return new ScanModePanels(container, declineOnlineImport, holder);
  });
}};

}  // namespace

QWidget* createScanModeView(ProviderContainer& container, QWidget* parent) {
  return new ScanModePanels(container, registerOffImportPrompt(parent, container), parent);
}

}  // namespace morvado
