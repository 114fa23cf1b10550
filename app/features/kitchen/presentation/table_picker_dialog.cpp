/*
 * Shows a modal list of tables and gives back the id of the one clicked. pickTable makes the
 * dialog, awaits it, copies the choice out and then schedules its deletion. The constructor builds
 * the rows, and a click stores the id before accepting, while Cancel rejects and leaves the choice
 * unset.
 */
#include "features/kitchen/presentation/table_picker_dialog.h"

#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kPickerWidth = 360;

// A table without an order shows its stage alone; otherwise the running total follows after a dot.
QString candidateDetail(const TableOverview& overview, const CurrencyFormatter& formatter) {
  const QString stage = tableStageLabel(overview.stage());
  if (!overview.hasOrder()) return stage;
  return stage + QStringLiteral(" · ") + formatter.format(overview.runningTotal().rupees());
}

QPushButton* candidateRow(const TableOverview& overview, const CurrencyFormatter& formatter, QWidget* parent) {
  auto* row = new QPushButton(parent);
  row->setObjectName(QStringLiteral("pickTable_") + overview.table.id);
  row->setFlat(true);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then pick a
  // table by accident.
  row->setAutoDefault(false);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(12);
  // The picker shows the light colours whatever the theme.
  auto* icon = new MaterialIcon(QStringLiteral("table_restaurant"), 22, IconStyle::outlined, row);
  icon->setColor(QColor::fromRgba(stageColor(overview.stage(), false)));
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ElidedLabel(overview.displayName(), row);
  setTextStyle(name, TextStyle::titleSmall);
  auto* detail = new ElidedLabel(candidateDetail(overview, formatter), row);
  setTextStyle(detail, TextStyle::bodySmall);
  texts->addWidget(name);
  texts->addWidget(detail);
  layout->addLayout(texts, 1);
  // A push button sizes itself from its own text and icon, not from a layout inside it, so the
  // height is set by hand. The 20 covers the margins of 8 and 8, the spacing of 2 and 2 spare:
  // labels 20 and 16 high give 56.
  row->setMinimumHeight(name->sizeHint().height() + detail->sizeHint().height() + 20);
  return row;
}

}  // namespace

TablePickerDialog::TablePickerDialog(const QString& title, const std::vector<TableOverview>& candidates,
                                     const QString& emptyText, const CurrencyFormatter& formatter, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("tablePickerDialog"));
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  heading->setWordWrap(true);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);
  // Without candidates rows_ stays empty and Cancel is the only button.
  if (candidates.empty()) {
    auto* empty = new QLabel(emptyText, this);
    empty->setObjectName(QStringLiteral("pickTableEmpty"));
    empty->setWordWrap(true);
    empty->setMinimumWidth(kPickerWidth);
    column->addWidget(empty);
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const TableOverview& candidate : candidates) {
      QPushButton* row = candidateRow(candidate, formatter, list);
      rows->addWidget(row);
      rows_.emplace_back(candidate.table.id, row);
      // The id is captured by value because the candidate belongs to the caller's list. It is
      // stored before accept(), since whoever awaits the dialog reads picked() once it closes.
      connect(row, &QPushButton::clicked, this, [this, id = candidate.table.id] {
        picked_ = id;
        accept();
      });
    }
    // Keeps a short list at the top instead of spreading its rows.
    rows->addStretch();
    scroll->setWidget(list);
    scroll->setMinimumWidth(kPickerWidth);
    // Allows 56 pixels a row for up to five rows: two candidates ask for 112, eight ask for 280
    // and the rest scroll.
    scroll->setMinimumHeight(std::min<int>(static_cast<int>(candidates.size()), 5) * 56);
    column->addWidget(scroll, 1);
  }
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("pickTableCancel"));
  cancel->setAutoDefault(false);
  setButtonKind(cancel, ButtonKind::text);
  buttons->addStretch();
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The button still belongs to the dialog, so the pointer is good only while the dialog exists.
QPushButton* TablePickerDialog::rowOf(const QString& tableId) const {
  for (const auto& [id, row] : rows_) {
    if (id == tableId) return row;
  }
  return nullptr;
}

Task<std::optional<QString>> pickTable(QPointer<QWidget> parent, CurrencyFormatter formatter, QString title,
                                       std::vector<TableOverview> candidates, QString emptyText) {
  // A parent that is already gone counts as a cancelled choice.
  if (!parent) co_return std::nullopt;
  QPointer<TablePickerDialog> dialog = new TablePickerDialog(title, candidates, emptyText, formatter, parent);
  const int result = co_await awaitDialog(dialog.data());
  // Needs both a living dialog and an accepted result. The id is copied here, before the dialog is
  // released.
  const std::optional<QString> picked = dialog && result == QDialog::Accepted ? dialog->picked() : std::nullopt;
  if (dialog) dialog->deleteLater();
  co_return picked;
}

}  // namespace morvado
