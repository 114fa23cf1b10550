/*
 * Offers the print mode, paper width, auto-cut and end feed settings. Clicks start a save through
 * the matching notifier, and a listener then calls refresh() to mark the stored choice, so a
 * button is not marked by the click handler itself. Width is the one choice with a side effect, on
 * the shop profile. The feed control listens to its own provider, which is why refresh() leaves it
 * out.
 */
#include "features/settings/presentation/receipt_output_section.h"

#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/presentation/end_feed_lines_control.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The row has no parent yet; the caller passes it to addLayout(), which takes ownership. The
// buttons already belong to the section. Equal stretch gives them equal shares of the width.
QHBoxLayout* choiceRow(std::initializer_list<ChoiceButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  for (ChoiceButton* button : buttons) row->addWidget(button, 1);
  return row;
}

}  // namespace

ReceiptOutputSection::ReceiptOutputSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  column->addWidget(sectionHeading(QStringLiteral("Print mode"), this));
  column->addWidget(sectionNote(QStringLiteral("Strict uses PDF layout (Unicode, logos). Raw sends plain ESC/POS text."), this));
  strict_ = new ChoiceButton(QStringLiteral("Strict"), this);
  raw_ = new ChoiceButton(QStringLiteral("Raw"), this);
  column->addLayout(choiceRow({strict_, raw_}));
  connect(strict_, &QPushButton::clicked, this,
          [this] { spawn(container_.notifier(printModeProvider)->setMode(PrintMode::strict)); });
  connect(raw_, &QPushButton::clicked, this,
          [this] { spawn(container_.notifier(printModeProvider)->setMode(PrintMode::raw)); });

  column->addWidget(new Divider(this));
  column->addWidget(sectionHeading(QStringLiteral("Paper width"), this));
  column->addWidget(sectionNote(QStringLiteral("Match your thermal roll (58 mm, 80 mm, or 4-inch)."), this));
  width80_ = new ChoiceButton(QStringLiteral("80mm"), this);
  width104_ = new ChoiceButton(QStringLiteral("4-inch"), this);
  width58_ = new ChoiceButton(QStringLiteral("58mm"), this);
  column->addLayout(choiceRow({width80_, width104_, width58_}));
  // The handlers pass the width in millimetres, so "4-inch" is stored as 104. The same three
  // numbers are compared in refresh() and must stay in step with these.
  connect(width80_, &QPushButton::clicked, this, [this] { chooseWidth(80); });
  connect(width104_, &QPushButton::clicked, this, [this] { chooseWidth(104); });
  connect(width58_, &QPushButton::clicked, this, [this] { chooseWidth(58); });

  column->addWidget(new Divider(this));
  autoCut_ = new SwitchTile(QStringLiteral("content_cut"), QStringLiteral("Auto-cut after print"),
                            QStringLiteral("Send a paper cut command when the receipt finishes (if your printer supports it)."),
                            this);
  column->addWidget(autoCut_);
  connect(autoCut_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(autoCutProvider)->setEnabled(on)); });

  column->addWidget(new Divider(this));
  column->addWidget(sectionHeading(QStringLiteral("End feed lines"), this));
  column->addWidget(sectionNote(QStringLiteral("Blank lines at the end of the receipt before cut. Increase if the last "
                                               "line is too close to the tear edge."),
                                this));
  column->addWidget(new EndFeedLinesControl(container_, this));

  refresh();
  // One listener for each setting that refresh() reads. A setting added there needs its own
  // listener here, or changes made elsewhere would not show.
  keepUntilDestroyed(this, container_.listen(printModeProvider, [this](PrintMode) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(paperWidthProvider, [this](int) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(autoCutProvider, [this](bool) { refresh(); }));
}

// Compares with the caption on the button, so "Strict" or "Raw" must match exactly; any other
// label gives null.
ChoiceButton* ReceiptOutputSection::modeButton(const QString& label) const {
  return label == strict_->text() ? strict_ : label == raw_->text() ? raw_ : nullptr;
}

// Takes the captions as shown, such as "80mm" without a space, and returns null for an unknown
// one.
ChoiceButton* ReceiptOutputSection::widthButton(const QString& label) const {
  for (ChoiceButton* button : {width80_, width104_, width58_}) {
    if (button->text() == label) return button;
  }
  return nullptr;
}

// The buttons in a group are set one by one from a single stored value, so at most one is
// selected. A stored width other than 80, 104 or 58 would leave all three unselected.
void ReceiptOutputSection::refresh() {
  const PrintMode mode = container_.read(printModeProvider);
  strict_->setSelected(mode == PrintMode::strict);
  raw_->setSelected(mode == PrintMode::raw);
  const int width = container_.read(paperWidthProvider);
  width80_->setSelected(width == 80);
  width104_->setSelected(width == 104);
  width58_->setSelected(width == 58);
  autoCut_->setChecked(container_.read(autoCutProvider));
}

// Choosing 58 while the tax column is on starts two saves, the width and then the profile.
// Choosing 80 or 104 saves the width alone and returns before the profile is read.
void ReceiptOutputSection::chooseWidth(int millimetres) {
  spawn(container_.notifier(paperWidthProvider)->setWidth(millimetres));
  if (millimetres >= 80) return;
  // 58 mm has no room for a tax column; a wider roll later leaves it off.
  if (container_.read(shopProfileProvider).receiptShowTaxColumn) {
    // Names just the one field to change in the set handed to the notifier.
    spawn(container_.notifier(shopProfileProvider)->saveChanges({.receiptShowTaxColumn = false}));
  }
}

}  // namespace morvado
