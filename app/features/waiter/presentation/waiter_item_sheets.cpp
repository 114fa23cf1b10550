/*
 * Builds the two bottom sheets of the order screen and returns each one already open. The
 * customize sheet keeps its state in its widgets and in shared pointers captured by the button
 * handlers, and hands it out once, on "Add". The review sheet keeps no copy of the order: it
 * points at the caller's draft, passes each step back to the caller and then reads the draft
 * again. The draft must therefore outlive the sheet. Both sheets dismiss themselves before they
 * run the final callback.
 */
#include "features/waiter/presentation/waiter_item_sheets.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/waiter/presentation/waiter_phone_format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The icon takes the parent's text colour as it is at this moment, so the parent needs its palette
// before the button is made.
QToolButton* stepperButton(const QString& icon, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(materialIcon(icon, 20, IconStyle::outlined, parent->palette().windowText().color()));
  button->setIconSize(QSize(20, 20));
  button->setMinimumSize(36, 36);
  return button;
}

// The review's rows, drawn again after every step.
void fillReviewRows(QVBoxLayout* rows, const WaiterOrderDraft& draft,
                    const std::function<void(std::size_t, double)>& step) {
  // `takeAt` gives up only the layout item, so the widget and the item are released separately.
  // The widget goes through `deleteLater` because the step being handled may have been delivered
  // to that very row.
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  QWidget* owner = rows->parentWidget();
  for (std::size_t index = 0; index < draft.lines().size(); ++index) {
    const WaiterDraftLine& line = draft.lines()[index];
    auto* row = new QWidget(owner);
    row->setObjectName(QStringLiteral("waiterReviewLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    auto* label = new QLabel(line.label(), row);
    label->setObjectName(QStringLiteral("waiterReviewLabel"));
    label->setWordWrap(true);
    texts->addWidget(label);
    if (line.note) {
      auto* note = new QLabel(*line.note, row);
      note->setWordWrap(true);
      setTextStyle(note, TextStyle::bodySmall);
      texts->addWidget(note);
    }
    layout->addLayout(texts, 1);
    auto* minus = stepperButton(QStringLiteral("remove"), QStringLiteral("waiterReviewMinus"), row);
    auto* quantity = new QLabel(waiterQty(line.qty), row);
    quantity->setObjectName(QStringLiteral("waiterReviewQty"));
    quantity->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* plus = stepperButton(QStringLiteral("add"), QStringLiteral("waiterReviewPlus"), row);
    layout->addWidget(minus);
    layout->addWidget(quantity);
    layout->addWidget(plus);
    QObject::connect(minus, &QToolButton::clicked, row, [step, index] { step(index, -1); }, Qt::QueuedConnection);
    QObject::connect(plus, &QToolButton::clicked, row, [step, index] { step(index, 1); }, Qt::QueuedConnection);
    rows->addWidget(row);
  }
}

}  // namespace

// `item` and `currency` are needed only during this call. Whatever the handlers use later is
// copied or moved into them, so the caller's item may go away while the sheet is open.
WaiterBottomSheet* openCustomizeSheet(QWidget* page, const WaiterMenuItem& item, const QString& currency,
                                      std::function<void(WaiterItemChoice)> onAdd) {
  auto* sheet = new WaiterBottomSheet(page);
  sheet->setObjectName(QStringLiteral("waiterCustomizeSheet"));
  QVBoxLayout* content = sheet->content();
  QWidget* body = sheet->sheet();
  auto* heading = new QHBoxLayout;
  auto* name = new QLabel(item.name, body);
  name->setWordWrap(true);
  setTextStyle(name, TextStyle::titleLarge);
  heading->addWidget(name, 1);
  heading->addWidget(new QLabel(waiterMoney(currency, item.price), body));
  content->addLayout(heading);

  // Pairs each box with its own copy of the modifier, in the item's order. It is shared because
  // the "Add" handler reads it long after this function has returned.
  auto checks = std::make_shared<std::vector<std::pair<QCheckBox*, WaiterModifier>>>();
  if (!item.modifiers.empty()) {
    auto* addOns = new QLabel(QStringLiteral("Add-ons"), body);
    setTextStyle(addOns, TextStyle::titleMedium);
    content->addWidget(addOns);
    for (const WaiterModifier& modifier : item.modifiers) {
      auto* row = new QHBoxLayout;
      auto* check = new QCheckBox(modifier.name, body);
      check->setObjectName(QStringLiteral("waiterAddOn"));
      row->addWidget(check, 1);
      // A free add-on shows no price at all, not a "+" with zero behind it.
      if (modifier.extraPrice > 0) row->addWidget(new QLabel(QStringLiteral("+") + waiterMoney(currency, modifier.extraPrice), body));
      content->addLayout(row);
      checks->emplace_back(check, modifier);
    }
  }
  auto* noteLabel = new QLabel(QStringLiteral("Kitchen note (optional)"), body);
  setInputLabel(noteLabel);
  auto* note = new QLineEdit(body);
  note->setObjectName(QStringLiteral("waiterNote"));
  note->setPlaceholderText(QStringLiteral("Less spicy, no onion…"));
  note->setInputMethodHints(Qt::ImhNone);
  content->addWidget(noteLabel);
  content->addWidget(note);

  auto* stepper = new QHBoxLayout;
  // Both steppers and "Add" work on this one number, which has to outlive the function. It starts
  // at 1 and has a floor of 1 but no upper limit.
  auto quantity = std::make_shared<int>(1);
  auto* minus = stepperButton(QStringLiteral("remove"), QStringLiteral("waiterCustomizeMinus"), body);
  auto* shown = new QLabel(QStringLiteral("1"), body);
  shown->setObjectName(QStringLiteral("waiterCustomizeQty"));
  shown->setAlignment(Qt::AlignCenter);
  shown->setMinimumWidth(32);
  auto* plus = stepperButton(QStringLiteral("add"), QStringLiteral("waiterCustomizePlus"), body);
  minus->setEnabled(false);
  stepper->addStretch(1);
  stepper->addWidget(minus);
  stepper->addWidget(shown);
  stepper->addWidget(plus);
  stepper->addStretch(1);
  content->addLayout(stepper);
  auto show = [quantity, minus, shown] {
    shown->setText(waiterQty(*quantity));
    minus->setEnabled(*quantity > 1);
  };
  QObject::connect(minus, &QToolButton::clicked, sheet, [quantity, show] {
    // The floor is kept here as well as by the disabled button: from 2 a press gives 1 and `show`
    // turns minus off, and one more call would still leave 1.
    if (*quantity > 1) --*quantity;
    show();
  });
  QObject::connect(plus, &QToolButton::clicked, sheet, [quantity, show] {
    ++*quantity;
    show();
  });

  auto* add = new QPushButton(QStringLiteral("Add"), body);
  add->setObjectName(QStringLiteral("waiterCustomizeAdd"));
  add->setMinimumHeight(44);
  setButtonKind(add, ButtonKind::filled);
  content->addWidget(add);
  QObject::connect(add, &QPushButton::clicked, sheet, [sheet, checks, note, quantity, onAdd = std::move(onAdd)] {
    WaiterItemChoice choice;
    for (const auto& [check, modifier] : *checks) {
      if (check->isChecked()) choice.modifiers.push_back(modifier);
    }
    const QString trimmed = note->text().trimmed();
    if (!trimmed.isEmpty()) choice.note = trimmed;
    choice.quantity = *quantity;
    // The choice is complete before the sheet is dismissed, so no widget of the sheet is read
    // afterwards. `onAdd` comes last and finds the sheet already dismissed.
    sheet->dismiss();
    onAdd(std::move(choice));
  });
  sheet->open();
  return sheet;
}

// A stepper press runs through two nested functions: `step` lets the caller change the draft and
// then sets the total or closes the sheet, and `redrawingStep` wraps it to draw the rows again.
WaiterBottomSheet* openReviewSheet(QWidget* page, const QString& tableName, const QString& currency,
                                   const WaiterOrderDraft& draft, WaiterReviewActions actions) {
  auto* sheet = new WaiterBottomSheet(page, 0.8);
  sheet->setObjectName(QStringLiteral("waiterReviewSheet"));
  QWidget* body = sheet->sheet();
  auto* heading = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("New for ") + tableName, body);
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleLarge);
  auto* total = new QLabel(waiterMoney(currency, draft.total().rupees()), body);
  total->setObjectName(QStringLiteral("waiterReviewTotal"));
  total->setStyleSheet(QStringLiteral("font-weight: bold;"));
  heading->addWidget(title, 1);
  heading->addWidget(total);
  sheet->content()->addLayout(heading);

  auto* scroll = new QScrollArea(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* rowsHost = new QWidget(scroll);
  auto* rows = new QVBoxLayout(rowsHost);
  rows->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(rowsHost);
  sheet->content()->addWidget(scroll, 1);

  // A pointer and not a copy, so that the total and the rows see what the caller's `step` has just
  // changed. The draft has to stay at this address while the sheet can be pressed.
  const WaiterOrderDraft* shownDraft = &draft;
  auto step = [sheet = QPointer(sheet), total, currency, shownDraft, onStep = actions.step](std::size_t index,
                                                                                          double delta) {
    // The caller changes its draft first, and the sheet may be gone when it returns, so the
    // pointer is checked before any label is touched. If the step empties the draft, the sheet
    // closes and the total is left as it was.
    onStep(index, delta);
    if (!sheet) return;
    if (shownDraft->empty()) {
      sheet->dismiss();
      return;
    }
    total->setText(waiterMoney(currency, shownDraft->total().rupees()));
  };
  // The rows redraw through the same step, so each press shows the draft as it now stands.
  auto redrawingStep = std::make_shared<std::function<void(std::size_t, double)>>();
  *redrawingStep = [step, rows, shownDraft, redrawingStep = std::weak_ptr(redrawingStep),
                    sheet = QPointer(sheet)](std::size_t index, double delta) {
    step(index, delta);
    if (!sheet || shownDraft->empty()) return;
    // The function knows itself only through a weak pointer: a shared one stored inside it would
    // make it own itself and never be freed. The new rows get the same function, so their presses
    // redraw as well.
    if (auto self = redrawingStep.lock()) fillReviewRows(rows, *shownDraft, *self);
  };
  // The sheet keeps the step alive for as long as it is shown.
  QObject::connect(sheet, &QObject::destroyed, [redrawingStep] {});
  fillReviewRows(rows, draft, *redrawingStep);

  auto* send = new QPushButton(QStringLiteral("Send to kitchen"), body);
  send->setObjectName(QStringLiteral("waiterReviewSend"));
  send->setIcon(materialIcon(QStringLiteral("send"), 18, IconStyle::outlined, Qt::white));
  send->setMinimumHeight(44);
  setButtonKind(send, ButtonKind::filled);
  sheet->content()->addWidget(send);
  // No lines are handed over here: the caller still holds the draft the sheet was showing, with
  // every step already applied to it.
  QObject::connect(send, &QPushButton::clicked, sheet, [sheet, onSend = std::move(actions.send)] {
    sheet->dismiss();
    onSend();
  });
  sheet->open();
  return sheet;
}

}  // namespace morvado
