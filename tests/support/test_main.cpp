// Every test executable runs headless with one QApplication.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("MorvadoTests"));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
