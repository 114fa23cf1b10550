/*
 * Checks the link-opening and file-choosing channels of a running engine against Qt's desktop
 * services and real file dialogs. Links are caught by a handler object in place of a browser.
 * Dialogs are answered by a polling timer, which must be started before the channel call because
 * that call is waited on until the dialog has been dealt with.
 */
#include "core/services/platform_channel.h"
#include "core/utils/run_task.h"
#include "running_engine.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using vitrail::EncodableList;
using vitrail::EncodableMap;
using vitrail::EncodableValue;

// QDesktopServices calls its handler by slot name through the meta-object system, hence a QObject
// with a slot. Declaring it in a .cpp file is why the moc output is included at the end.
class UrlCatcher : public QObject {
  Q_OBJECT

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }

 public:
  std::vector<QUrl> opened;
};

EncodableValue urlArgument(const char* url) {
  EncodableMap arguments;
  arguments.emplace("url", url);
  return arguments;
}

TEST(UrlLauncher, OpensWebLinksWithTheDesktopAndRefusesOtherSchemes) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  testing::RunningEngine engine;
  PlatformChannel launcher(engine.messenger(), "morvado/url_launcher");
  EXPECT_TRUE(runTaskToCompletion(launcher.invokeMethod("launch", urlArgument("https://wa.me/919000000000"))) ==
              EncodableValue(true));
  ASSERT_EQ(catcher.opened.size(), 1u);
  EXPECT_EQ(catcher.opened[0], QUrl("https://wa.me/919000000000"));
  // The last entry has no scheme at all. For each, canLaunch answers false while launch throws, so
  // a caller that skips the question still gets an error.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "not a url"}) {
    EXPECT_TRUE(runTaskToCompletion(launcher.invokeMethod("canLaunch", urlArgument(refused))) ==
                EncodableValue(false));
    EXPECT_THROW(runTaskToCompletion(launcher.invokeMethod("launch", urlArgument(refused))), PlatformException);
  }
  EXPECT_EQ(catcher.opened.size(), 1u);
  // The handler is registered for the whole process, so it is removed before other tests run.
  QDesktopServices::unsetUrlHandler("https");
}

// Answers the next file dialog as a person would, once it is on screen.
void answerNextDialog(std::function<void(QFileDialog*)> answer) {
  auto* poll = new QTimer();
  // The callback is copied into the lambda because this function returns long before the dialog
  // appears.
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (dialog != nullptr && dialog->isVisible()) {
        // The timer is inside its own timeout signal here, so it is deleted later from the event
        // loop rather than at once.
        poll->deleteLater();
        answer(dialog);
        return;
      }
    }
  });
  poll->start(20);
}

TEST(FileSelector, AnswersWhenTheUserCancelsOrChoosesAndNeverBlocks) {
  testing::RunningEngine engine;
  PlatformChannel selector(engine.messenger(), "morvado/file_selector");
  answerNextDialog([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_TRUE(runTaskToCompletion(selector.invokeMethod("openFile", EncodableMap())) ==
              EncodableValue(EncodableList()));

  QTemporaryDir folder;
  // The file is never created; a save path only has to be named.
  const QString chosen = folder.filePath("items.xlsx");
  // The accept slot is protected in QFileDialog, so it is invoked by name.
  answerNextDialog([chosen](QFileDialog* dialog) {
    dialog->selectFile(chosen);
    // What the Save button does.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EncodableMap save;
  save.emplace("suggestedName", "items.xlsx");
  save.emplace("initialDirectory", folder.path().toStdString());
  EXPECT_TRUE(runTaskToCompletion(selector.invokeMethod("getSavePath", save)) ==
              EncodableValue(chosen.toStdString()));
}

}  // namespace
}  // namespace morvado

#include "desktop_test.moc"
