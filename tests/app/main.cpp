// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests run the real window, so they need one application object for the process.
// The window keeps its recent projects in a settings file: the run gets a settings directory of
// its own, removed at the end, so that no test reads or writes the user's.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtPlatform.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QTemporaryDir settingsDir;
  if (!settingsDir.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, settingsDir.path());
  QApplication app(argc, argv);
  // Qt's own texts as the program shows them.
  tamrel::gui::installRussianQtTexts();
  return RUN_ALL_TESTS();
}
