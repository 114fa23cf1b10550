// The reports screen over a sales database, as the owner uses it: the header's buttons and menu are clicked, the
// dialogs they open are found among the windows, the save dialog is answered by the test, files are read back from
// the disk and messages from the snack bar.
//
//   class BillHistoryTest : public ReportsScreenFixture {};
//   open();
//   click(button("reportsHistory"));
//   chooseInDownloadMenu("Z-report (register)");
#pragma once

#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "features/reports/presentation/reports_export_menu.h"
#include "features/reports/presentation/reports_screen.h"
#include "reports/sales_database.h"
#include "support/fake_clock.h"
#include "support/scripted_save_dialog.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <memory>

namespace morvado::testing {

class ReportsScreenFixture : public SalesDatabaseTest {
 protected:
  ReportsScreenFixture() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(appDatabaseProvider.overrideWithValue(db));
    overrides.push_back(saveFileDialogProvider.overrideWithValue(saveDialog));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    messages.resize(400, 200);
    SnackBarMessenger::install(&messages, clock);
    messages.show();
    exports = QDir(folder.path()).filePath(QStringLiteral("exports"));
    QDir().mkpath(exports);
  }
  ~ReportsScreenFixture() override {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(window)) window->close();
    }
    screen.reset();
    QApplication::processEvents();
    container.reset();
  }

  QDateTime local(int daysAgo, int hour, int minute = 0) const {
    return QDateTime(today().addDays(-daysAgo), QTime(hour, minute));
  }
  QDate today() const { return clock->now().date(); }

  void open(int width = 1200) {
    screen = std::make_unique<ReportsScreen>(*container, [this](const QString& to) { pushed << to; });
    screen->resize(width, 900);
    screen->show();
  }

  template <class W = QAbstractButton>
  W* find(QWidget* root, const char* name) const {
    return root->findChild<W*>(QString::fromLatin1(name));
  }
  template <class W = QAbstractButton>
  W* button(const char* name) const {
    return find<W>(screen.get(), name);
  }
  // Clicks as the owner does once the widget shows: a widget just built is laid out at the next turn of the loop.
  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_EVENTUALLY(widget->isVisible());
    QApplication::processEvents();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }

  // The dialog of that kind in front, once it shows.
  template <class D>
  static D* shownDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  template <class D>
  static D* waitForDialog() {
    EXPECT_TRUE(waitUntil([] { return shownDialog<D>() != nullptr; })) << "no dialog came";
    return shownDialog<D>();
  }

  // Opens "Download" and clicks the entry of that label.
  void chooseInDownloadMenu(const QString& label) {
    click(button<QAbstractButton>("reportsDownload"));
    QMenu* menu = screen->exportMenu()->menu();
    ASSERT_EVENTUALLY(menu->isVisible());
    QApplication::processEvents();
    for (QAction* action : menu->actions()) {
      if (action->text() == label) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_EVENTUALLY(!menu->isVisible());
        return;
      }
    }
    FAIL() << "no entry " << label.toStdString();
  }

  QString snackBarText() const {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  QString money(const char* amount) const { return container->read(currencyProvider) + QString::fromLatin1(amount); }

  QString savePath(const QString& name) const { return QDir(exports).filePath(name); }
  static QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QStringList exportedFiles() const { return QDir(exports).entryList(QDir::Files); }
  // The entries of a ZIP file in order, and one entry's bytes, as unzip reads them.
  static QStringList zipEntries(const QString& path) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    EXPECT_TRUE(unzip.waitForFinished(10000));
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }
  static QByteArray zipEntry(const QString& path, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    EXPECT_TRUE(unzip.waitForFinished(10000));
    return unzip.readAllStandardOutput();
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
  std::unique_ptr<ProviderContainer> container;
  QWidget messages;
  std::unique_ptr<ReportsScreen> screen;
  QStringList pushed;
  QString exports;
};

}  // namespace morvado::testing
