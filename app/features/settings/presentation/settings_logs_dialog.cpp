/*
 * Lists the log folder in the background, turns the listing into a short text, and shows it in a
 * dialog that can copy the text or open the folder. readLogsFolder fills a report, diagnosticsText
 * formats it, and showLogsDialog runs the two in turn and wires the buttons. The dialog works from
 * that one snapshot, so files written while it is open do not appear.
 */
#include "features/settings/presentation/settings_logs_dialog.h"

#include "core/providers/core_providers.h"
#include "core/services/url_launcher.h"
#include "core/utils/background.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/theme_roles.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr int kFilesListed = 6;

// Both parameters are taken by value: the coroutine may still be waiting after the dialog, and the
// click handler that held them, are gone.
Task<void> openFolder(std::shared_ptr<UrlLauncher> launcher, QString folder) {
  const bool opened = co_await launcher->openExternal(QUrl::fromLocalFile(folder).toString());
  if (!opened) showAppSnackBar(QStringLiteral("Could not open logs folder"), QColor(0xC6, 0x28, 0x28), std::chrono::seconds(4));
}

}  // namespace

LogsFolderReport readLogsFolder(const QString& folder) {
  // A plain file at this path counts as no folder, just like a missing one.
  LogsFolderReport report{.folder = folder, .exists = QFileInfo(folder).isDir(), .files = {}};
  if (!report.exists) return report;
  // Sorted by modification time with the latest first, which the shortened list in diagnosticsText
  // relies on.
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
  for (const QFileInfo& file : files) report.files.push_back(file.fileName());
  return report;
}

QString diagnosticsText(const LogsFolderReport& report) {
  QStringList lines = {QStringLiteral("App diagnostics"), QStringLiteral("Logs folder: ") + report.folder,
                       QStringLiteral("Log files found: ") + QString::number(report.files.size())};
  // The count above covers all files while the list stops at six: nine files give "Log files
  // found: 9" and six names. With fewer than six, mid returns what there is.
  for (const QString& name : report.files.mid(0, kFilesListed)) lines.push_back(QStringLiteral("- ") + name);
  return lines.join(QLatin1Char('\n'));
}

Task<void> showLogsDialog(ProviderContainer& container, QWidget* screen) {
  QPointer<QWidget> shown(screen);
  const QString folder = QDir::toNativeSeparators(container.read(appPathsProvider).documentsDir + QStringLiteral("/logs"));
  const LogsFolderReport report = co_await runInBackground([folder] { return readLogsFolder(folder); });
  // The screen may have been closed during the read. The guarded pointer is then null, and the
  // dialog would have no parent to open over.
  if (!shown) co_return;
  const QString text = diagnosticsText(report);
  auto launcher = container.read(urlLauncherProvider);

  auto* dialog = new QDialog(shown);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("logsDialog"));
  dialog->setWindowTitle(QStringLiteral("Logs & Diagnostics"));
  auto* column = new QVBoxLayout(dialog);
  auto* box = new QPlainTextEdit(text, dialog);
  box->setReadOnly(true);
  box->setFixedWidth(540);
  box->setStyleSheet(QStringLiteral("font-size: 13px;"));
  column->addWidget(box);
  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton(QStringLiteral("Copy"), dialog);
  auto* open = new QPushButton(QStringLiteral("Open Folder"), dialog);
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  for (QPushButton* button : {copy, open, close}) setButtonKind(button, ButtonKind::text);
  open->setEnabled(report.exists);
  buttons->addStretch();
  buttons->addWidget(copy);
  buttons->addWidget(open);
  buttons->addWidget(close);
  column->addLayout(buttons);
  // The text is captured by copy because this coroutine has finished by the time the button is
  // clicked. Closing only schedules the dialog's deletion, so the handler can still run its last
  // line.
  QObject::connect(copy, &QPushButton::clicked, dialog, [dialog, text] {
    QApplication::clipboard()->setText(text);
    dialog->close();
    showAppSnackBar(QStringLiteral("Diagnostics copied"), QColor(0x32, 0x32, 0x32), std::chrono::seconds(4));
  });
  QObject::connect(open, &QPushButton::clicked, dialog, [dialog, launcher, folder = report.folder] {
    spawn(openFolder(launcher, folder));
    dialog->close();
  });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  // Returns at once instead of blocking; from here the dialog lives until it is closed and then
  // deletes itself.
  dialog->open();
}

}  // namespace morvado
