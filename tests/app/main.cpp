// The window tests run the real window, so they need one application object for the process.
#include <QApplication>

#include <gtest/gtest.h>

#include "QtPlatform.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // Qt's own texts as the program shows them.
  tamrel::gui::installRussianQtTexts();
  return RUN_ALL_TESTS();
}
