/*
 * Checks each selected file against the database's claimed files before the dialog may close with
 * a choice. The first claimed one raises a warning and ends accept early, so the file dialog stays
 * open.
 */
#include "core/widgets/file_dialog.h"

#include "core/database/database_file_claim.h"

#include <QMessageBox>

namespace morvado {

FileDialog::FileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
    : vitrail::NameOnlyFileDialog(parent, caption, folder, filter) {}

void FileDialog::accept() {
  for (const QString& file : selectedFiles()) {
    if (!DatabaseFileClaim::isClaimedDatabaseFile(file)) continue;
    auto* refusal = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                    QStringLiteral("Morvado keeps its data in this file, so it cannot be chosen here. "
                                                   "Choose another file."),
                                    QMessageBox::Ok, this);
    refusal->setObjectName(QStringLiteral("databaseFileRefusal"));
    refusal->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once instead of waiting for an answer, which is why the box lives on the heap and
    // deletes itself on closing.
    refusal->open();
    return;
  }
  vitrail::NameOnlyFileDialog::accept();
}

}  // namespace morvado
