// Every test executable runs headless with one QApplication.
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("MorvadoTests"));
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Background jobs may still use the application (its fonts): they end first.
  QThreadPool::globalInstance()->waitForDone();
  return result;
}
