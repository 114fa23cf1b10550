/*
 * Builds a shop kind's sample catalogue as CSV text and either writes it to a path the user picks
 * or hands it to the importer and lists the outcome in a dialog. Both flows are coroutines that
 * can outlive the widget they started from, so they test `screen` again after waiting, before they
 * show anything. Exceptions thrown in the guarded part of a flow end as a red snack bar.
 */
#include "features/inventory/presentation/sample_catalog_flows.h"

#include "core/database/app_database.h"
#include "core/logging/error_text.h"
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/save_file_dialog.h"
#include "features/inventory/data/business_type_choices.h"
#include "features/inventory/data/sample_catalog_csv.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace morvado {

namespace {

const QColor kSampleGreen(0x38, 0xA1, 0x69);
const QColor kSampleRed(0xE5, 0x3E, 0x3E);

// A type that is not among the choices still gets a text, from businessTypeName.
QString labelOf(BusinessType type) {
  for (const BusinessTypeChoice& choice : businessTypeChoices()) {
    if (choice.type == type) return choice.label;
  }
  return businessTypeName(type);
}

// QSaveFile replaces the target only on commit, so a failed or short write leaves an existing file
// as it was.
void writeText(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(file.errorString().toStdString());
  }
}

Task<void> showSummary(QPointer<QWidget> screen, QStringList lines) {
  auto* dialog = new QDialog(screen);
  dialog->setWindowTitle(QStringLiteral("Import summary"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  auto* text = new QLabel(lines.join(u'\n'));
  text->setObjectName(QStringLiteral("importSummary"));
  text->setWordWrap(true);
  auto* scroll = new QScrollArea(dialog);
  scroll->setWidget(text);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  column->addWidget(scroll, 1);
  column->addWidget(buttons);
  // Completed on destruction, not on OK, so the wait also ends when the dialog is closed another
  // way or deleted with its parent.
  Completer<bool> closed;
  QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(true); });
  dialog->open();
  Task<bool> waiting = closed.task();
  co_await std::move(waiting);
}

}  // namespace

Task<void> downloadBusinessTypeSampleCsv(QPointer<QWidget> screen, ProviderContainer* container, BusinessType type) {
  const QString label = labelOf(type);
  try {
    const QByteArray csv = catalogToCsv(sampleCatalogFor(type)).toUtf8();
    const QString path = co_await container->read(saveFileDialogProvider)
                             ->askSavePath(screen, QStringLiteral("Save ") + label + QStringLiteral(" sample CSV"),
                                           sampleCsvFileName(type), QStringLiteral("csv"));
    // No path chosen ends the flow without a message.
    if (path.isEmpty()) co_return;
    co_await runInBackground([path, csv] { writeText(path, csv); });
    if (screen) showAppSnackBar(label + QStringLiteral(" sample CSV saved to ") + path, kSampleGreen);
  } catch (...) {
    if (screen) showAppSnackBar(QStringLiteral("Could not save sample CSV: ") + errorText(std::current_exception()), kSampleRed);
  }
}

Task<void> importBusinessTypeSample(QPointer<QWidget> screen, ProviderContainer* container, BusinessType type) {
  // Declared outside the try so that the summary is shown after it: an error there is not reported
  // as a failed import. The catch returns, so `done` is set by then.
  std::optional<SampleCsvImport> done;
  try {
    auto db = container->read(appDatabaseProvider);
    done = co_await SampleCatalogImporter::importCsv(*db, catalogToCsv(sampleCatalogFor(type)), nullptr);
  } catch (...) {
    // Only the message depends on `screen`; the import itself is not stopped when the screen goes.
    if (screen) {
      showAppSnackBar(labelOf(type) + QStringLiteral(" sample import failed: ") + errorText(std::current_exception()),
                      kSampleRed);
    }
    co_return;
  }
  if (screen) co_await showSummary(screen, importSummaryLines(done->report, done->distinctCodes));
}

}  // namespace morvado
