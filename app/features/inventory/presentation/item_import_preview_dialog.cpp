/*
 * Shows what an import plan would do to the catalogue and asks whether to go ahead, and with which
 * options. The constructor lays the plan out once, as counters, notes, two checkboxes and folding
 * lists of issues, and does not keep it; afterwards only the checkboxes carry state. ask() turns
 * the dialog into an awaitable question: accepting yields the checkbox values from choice(), and
 * any other ending yields nothing. The import itself is left to the caller.
 */
#include "features/inventory/presentation/item_import_preview_dialog.h"

#include "core/utils/completer.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kPreviewGreen(0x38, 0xA1, 0x69);
const QColor kIndigo(0x1A, 0x22, 0x7F);
const QColor kIndigoOnDark(0x9B, 0xA3, 0xFF);
const QColor kPreviewRed(0xE5, 0x3E, 0x3E);
const QColor kPreviewOrange(0xFF, 0x98, 0x00);
constexpr int kContentWidth = 520;
// An issue list of up to this many entries starts unfolded: five are open, six are folded behind
// their header.
constexpr int kOpenUpTo = 5;

// An example plan for the shot: three new rows, two matched, one skipped, warnings.
ItemImportPlan examplePlan() {
  ItemImportPlan plan;
  for (const char* name : {"Masala Dosa", "Filter Coffee", "Idli"}) plan.rows.push_back({.name = QString::fromUtf8(name)});
  for (const char* name : {"Vada", "Tea"}) {
    plan.rows.push_back({.name = QString::fromUtf8(name), .existing = std::make_shared<const Item>(Item{.name = QString::fromUtf8(name)})});
  }
  plan.errors.push_back({7, QStringLiteral("\"Pongal\": RetailPrice is missing or invalid")});
  plan.warnings.push_back({3, QStringLiteral("\"Idli\": HSN \"12\" is not 4\u20138 digits")});
  plan.warnings.push_back({5, QStringLiteral("Code \"T1\" renames \"Chai\" to \"Tea\"")});
  // A name of 101 letters without a space, which shows that breakableText keeps a long word inside
  // the dialog.
  plan.errors.push_back({9, QStringLiteral("\"%1\" is longer than 100 characters").arg(QString(101, u'X'))});
  plan.newCategories << QStringLiteral("Tiffin") << QStringLiteral("Drinks");
  plan.ignoredHeaders << QStringLiteral("Colour");
  // With the encoding below, this gives the source line "Read as Windows-1252: the file is not
  // UTF-8 · column headers in row 3".
  plan.headerRow = 3;
  plan.encoding = QStringLiteral("Windows-1252");
  return plan;
}

const ShotRegistration kPreviewShot{"items-import-preview", [](ProviderContainer&) -> QWidget* {
                                      return new ItemImportPreviewDialog(QStringLiteral("items.xlsx"), examplePlan());
                                    }};

QString colourCss(const QColor& colour) { return colour.name(QColor::HexRgb); }

// A run of more than kUnbrokenRun letters without a space (a name of 101
// letters) gets a zero-width space after each kUnbrokenRun of them, where a
// wrapping label may break it rather than run past the dialog. Counted in
// graphemes, so a Tamil or Hindi letter with its signs is never split.
constexpr int kUnbrokenRun = 24;

QString breakableText(const QString& text) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  QString out;
  // Enough for every break, since each one needs at least kUnbrokenRun characters before it: 101
  // letters reserve 101 + 4.
  out.reserve(text.size() + text.size() / kUnbrokenRun);
  int run = 0;
  qsizetype from = 0;
  // Each boundary ends the grapheme that began at from, so the slice is never empty and front() is
  // valid. An empty text has no next boundary and comes back empty.
  for (qsizetype at = graphemes.toNextBoundary(); at != -1; at = graphemes.toNextBoundary()) {
    const QStringView grapheme = QStringView(text).mid(from, at - from);
    const bool space = grapheme.front().isSpace();
    // The break goes in only when another letter follows a full run, so a word of exactly 24
    // letters gets none. In a word of 101 letters it comes before letters 25, 49, 73 and 97,
    // leaving pieces of 24, 24, 24, 24 and 5. A space needs no break, as the label can wrap there,
    // and it resets the count.
    if (!space && run == kUnbrokenRun) {
      out += QChar(0x200B);
      run = 0;
    }
    out += grapheme;
    run = space ? 0 : run + 1;
    from = at;
  }
  return out;
}

QLabel* wrappingLabel(const QString& text, const QString& css, QWidget* parent) {
  auto* label = new QLabel(breakableText(text), parent);
  // Names and headers come from the imported file; as plain text, a name such as "<b>Tea" shows as
  // typed instead of being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet(css);
  return label;
}

// "Read as Windows-1252 · column headers in row 3": what the import made of the file.
QString sourceText(const ItemImportPlan& plan) {
  // Stays empty when there is no encoding to report and the headers are not below row 1; the
  // caller then leaves the whole line out.
  QStringList parts;
  if (plan.encoding == u"UTF-8") parts << QStringLiteral("Read as UTF-8");
  if (!plan.encoding.isEmpty() && plan.encoding != u"UTF-8") {
    parts << QStringLiteral("Read as %1: the file is not UTF-8").arg(plan.encoding);
  }
  if (plan.headerRow > 1) parts << QStringLiteral("column headers in row %1").arg(plan.headerRow);
  return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace

ItemImportPreviewDialog::ItemImportPreviewDialog(const QString& fileName, const ItemImportPlan& plan, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Import ") + fileName);
  auto* outer = new QVBoxLayout(this);
  auto* title = new ElidedLabel(QStringLiteral("Import ") + fileName, this);
  setTextStyle(title, TextStyle::titleLarge);
  outer->addWidget(title);

  auto* body = new QWidget;
  // The fixed width gives the wrapping labels a definite line length. The scroll area below is at
  // least 24 pixels wider, which leaves room for its vertical scroll bar.
  body->setFixedWidth(kContentWidth);
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(0, 0, 0, 0);
  auto* counters = new QHBoxLayout;
  counters->addWidget(counter(QStringLiteral("New"), plan.newCount(), kPreviewGreen));
  counters->addWidget(counter(QStringLiteral("Update"), plan.updateCount(),
                              AppTheme::isDarkAt(parent) ? kIndigoOnDark : kIndigo));
  counters->addWidget(counter(QStringLiteral("Skipped"), static_cast<int>(plan.errors.size()), kPreviewRed));
  content->addLayout(counters);

  if (const QString source = sourceText(plan); !source.isEmpty()) {
    auto* read = wrappingLabel(source, QStringLiteral("font-size: 12px;"), body);
    read->setObjectName(QStringLiteral("sourceLine"));
    content->addWidget(read);
  }
  if (!plan.newCategories.isEmpty()) {
    auto* categories = wrappingLabel(QStringLiteral("New categories: ") + plan.newCategories.join(QStringLiteral(", ")),
                                     QStringLiteral("font-size: 13px;"), body);
    categories->setObjectName(QStringLiteral("newCategories"));
    content->addWidget(categories);
  }
  if (!plan.ignoredHeaders.isEmpty()) {
    auto* ignored = wrappingLabel(QStringLiteral("Ignored columns: ") + plan.ignoredHeaders.join(QStringLiteral(", ")),
                                  QStringLiteral("font-size: 12px; color: grey;"), body);
    ignored->setObjectName(QStringLiteral("ignoredColumns"));
    content->addWidget(ignored);
  }

  updateExisting_ = new QCheckBox(QStringLiteral("Update existing items"), body);
  updateExisting_->setChecked(true);
  updateExisting_->setToolTip(QStringLiteral("Matched by Code, or by Name + Category. Blank cells keep current values."));
  auto* updateNote = new QLabel(QStringLiteral("Matched by Code, or by Name + Category. Blank cells keep current values."), body);
  updateStock_ = new QCheckBox(QStringLiteral("Overwrite stock quantities"), body);
  updateStock_->setChecked(true);
  auto* stockNote = new QLabel(QStringLiteral("Turn off to change prices only and keep current stock."), body);
  for (QLabel* note : {updateNote, stockNote}) {
    note->setWordWrap(true);
    setTextStyle(note, TextStyle::bodySmall);
  }
  // With no matching items the options are hidden but keep their ticks, so choice() then reports
  // both as true.
  const bool offersUpdate = plan.updateCount() > 0;
  for (QWidget* widget : std::initializer_list<QWidget*>{updateExisting_, updateNote}) {
    widget->setVisible(offersUpdate);
    content->addWidget(widget);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{updateStock_, stockNote}) {
    widget->setVisible(offersUpdate);
    content->addWidget(widget);
    // The stock option only matters for updates, so it and its note disappear while updating is
    // off. Hiding does not clear the tick: choice() can report updateStock as true with
    // updateExisting false.
    connect(updateExisting_, &QCheckBox::toggled, widget, [widget, offersUpdate](bool on) { widget->setVisible(offersUpdate && on); });
  }

  if (!plan.errors.empty()) content->addWidget(issueSection(QStringLiteral("Rows that will be skipped"), plan.errors, kPreviewRed));
  if (!plan.warnings.empty()) content->addWidget(issueSection(QStringLiteral("Warnings"), plan.warnings, kPreviewOrange));
  content->addStretch();

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumWidth(kContentWidth + 24);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelImport"));
  setButtonKind(cancel, ButtonKind::text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  import_ = new QPushButton(QStringLiteral("Import %1 items").arg(plan.rows.size()), this);
  import_->setObjectName(QStringLiteral("confirmImport"));
  import_->setIcon(materialIcon(QStringLiteral("upload"), 18, IconStyle::outlined, Qt::white));
  setButtonKind(import_, ButtonKind::filled);
  // A file whose rows were all skipped leaves nothing to import, so the dialog can only be
  // cancelled.
  import_->setEnabled(!plan.rows.empty());
  connect(import_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(cancel);
  actions->addWidget(import_);
  outer->addLayout(actions);
}

QWidget* ItemImportPreviewDialog::counter(const QString& label, int value, const QColor& colour) {
  auto* tile = new QFrame;
  // The name ties the style below to this frame alone, so the labels inside do not get the tinted
  // background too. The label becomes part of a style selector and must therefore be a single
  // word: "New" gives "#counterNew" with rgba(56, 161, 105, 26).
  tile->setObjectName(QStringLiteral("counter") + label);
  // The colour at 10 % opacity.
  tile->setStyleSheet(QStringLiteral("#counter%1 { background: rgba(%2, %3, %4, 26); border-radius: 10px; }")
                          .arg(label)
                          .arg(colour.red())
                          .arg(colour.green())
                          .arg(colour.blue()));
  auto* column = new QVBoxLayout(tile);
  auto* number = new QLabel(QString::number(value), tile);
  number->setObjectName(QStringLiteral("count"));
  number->setAlignment(Qt::AlignCenter);
  number->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(colourCss(colour)));
  auto* caption = new QLabel(label, tile);
  caption->setAlignment(Qt::AlignCenter);
  caption->setStyleSheet(QStringLiteral("font-size: 12px;"));
  column->addWidget(number);
  column->addWidget(caption);
  return tile;
}

// Builds one folding list: a header button with the full count, and below it the messages with
// their row numbers. The widget is returned without a parent and is adopted by the layout the
// caller adds it to.
QWidget* ItemImportPreviewDialog::issueSection(const QString& label, const std::vector<ItemImportIssue>& issues,
                                               const QColor& colour) {
  auto* section = new QWidget;
  // The name depends on the exact label text; any label other than "Warnings" gets the errors
  // name.
  section->setObjectName(label == u"Warnings" ? QStringLiteral("warningsSection") : QStringLiteral("errorsSection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 4, 0, 4);
  auto* header = new QToolButton(section);
  header->setObjectName(QStringLiteral("sectionHeader"));
  header->setText(QStringLiteral("%1 (%2)").arg(label).arg(issues.size()));
  header->setCheckable(true);
  header->setChecked(issues.size() <= kOpenUpTo);
  header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header->setArrowType(header->isChecked() ? Qt::DownArrow : Qt::RightArrow);
  header->setAutoRaise(true);
  header->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(colourCss(colour)));
  auto* list = new QWidget(section);
  list->setObjectName(QStringLiteral("issueList"));
  auto* lines = new QVBoxLayout(list);
  lines->setContentsMargins(8, 0, 0, 0);
  lines->setSpacing(2);
  // Caps the number of labels created, so a file with thousands of bad rows does not fill the
  // dialog with widgets. The header still counts them all, and a last line says how many were left
  // out.
  const std::size_t shown = std::min<std::size_t>(issues.size(), kListedIssues);
  for (std::size_t i = 0; i < shown; ++i) {
    auto* line = new QHBoxLayout;
    // An issue with a row number below 1 gets a blank label rather than none, so its message still
    // lines up with the others.
    auto* row = new QLabel(issues[i].row >= 1 ? QStringLiteral("Row %1").arg(issues[i].row) : QString(), list);
    row->setStyleSheet(QStringLiteral("font-size: 12px;"));
    row->setMinimumWidth(56);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* message = wrappingLabel(issues[i].message, QStringLiteral("font-size: 13px;"), list);
    message->setObjectName(QStringLiteral("issueMessage"));
    line->addWidget(row);
    line->addWidget(message, 1);
    lines->addLayout(line);
  }
  if (issues.size() > kListedIssues) {
    auto* more = new QLabel(QStringLiteral("\u2026and %1 more").arg(issues.size() - kListedIssues), list);
    more->setObjectName(QStringLiteral("moreIssues"));
    lines->addWidget(more);
  }
  // Set by hand because toggled is connected only after the header got its first state, and it
  // fires only on a change.
  list->setVisible(header->isChecked());
  connect(header, &QToolButton::toggled, list, [header, list](bool open) {
    list->setVisible(open);
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  });
  column->addWidget(header);
  column->addWidget(list);
  return section;
}

ItemImportChoice ItemImportPreviewDialog::choice() const {
  return {.updateExisting = updateExisting_->isChecked(), .updateStock = updateStock_->isChecked()};
}

// The arguments are held by value, because the coroutine stays suspended while the dialog is open.
// The result is empty on cancel, on closing the window, and when the parent or the dialog is
// destroyed first.
Task<std::optional<ItemImportChoice>> ItemImportPreviewDialog::ask(QPointer<QWidget> parent, QString fileName,
                                                                   ItemImportPlan plan) {
  if (!parent) co_return std::nullopt;
  auto* dialog = new ItemImportPreviewDialog(fileName, plan, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  Completer<std::optional<ItemImportChoice>> chosen;
  // Relies on the first completion being the one that counts. QDialog emits accepted before
  // finished, so the choice is in place before the handler below completes with nothing. The
  // checkboxes are read here, while the dialog still exists.
  QObject::connect(dialog, &QDialog::accepted, dialog, [chosen, dialog] { chosen.complete(dialog->choice()); });
  QObject::connect(dialog, &QDialog::finished, [chosen] { chosen.complete(std::nullopt); });
  // Covers a dialog deleted along with its parent without being closed; finished is not emitted
  // then, and the caller would wait forever.
  QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  // open() shows the dialog modally and returns at once, so the answer arrives through the
  // completer and not as a return value.
  dialog->open();
  Task<std::optional<ItemImportChoice>> answer = chosen.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado
