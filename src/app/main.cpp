// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the window on the project named by the command line (its arguments joined with
// single spaces), or with the open dialog when there is none; `--lang en` among them chooses
// English for the window and its messages, `--codepage N` the project's code page and
// `--drive c:=/mnt/c` (repeatable) where a drive letter's paths are looked up, for this run.
#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "CodePageChoice.h"
#include "PathVariablesChoice.h"
#include "DriveMappings.h"
#include "FrmTamrel.h"
#include "Icons.h"
#include "platform/TemporaryFiles.h"
#include "QtPlatform.h"
#include "WindowHelp.h"
#include "WindowTexts.h"
#include "text/Licence.h"

int main(int argc, char** argv) {
  // Asked from a shell, where there may be no display: answered before any window exists.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tamrel %s\n%.*s", TAMREL_VERSION, static_cast<int>(tamrel::kLicenceNotice.size()), tamrel::kLicenceNotice.data());
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fwrite(tamrel::gui::kWindowHelp.data(), 1, tamrel::gui::kWindowHelp.size(), stdout);
    return 0;
  }
  // A window ended by a signal (its terminal closed, a logout, kill) during a save leaves
  // no half-written temporary file behind.
  tamrel::temporary::removeOnSignals();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tamrel"));
  QApplication::setWindowIcon(tamrel::gui::appIcon());
  QStringList args = QApplication::arguments();
  args.removeFirst();
  // English leaves Qt's own texts (buttons, the file dialog) in their English original.
  const tamrel::Language language = tamrel::gui::startLanguage(args);
  tamrel::gui::setWindowLanguage(language);
  if (language == tamrel::Language::Russian) tamrel::gui::installRussianQtTexts();
  // The code page chosen for each project unless the command line names one for this run.
  const tamrel::CodePage* codePage = nullptr;
  QString error;
  if (!tamrel::gui::takeCodePageArgument(args, codePage, error)) {
    std::fprintf(stderr, "tamrel: %s\n", error.toUtf8().constData());
    return 2;
  }
  // The remembered drive mappings unless the command line gives its own for this run.
  QStringList drives;
  if (!tamrel::gui::takeDriveArguments(args, drives, error)) {
    std::fprintf(stderr, "tamrel: %s\n", error.toUtf8().constData());
    return 2;
  }
  // The remembered path variables unless the command line gives its own for this run.
  QStringList variables;
  if (!tamrel::gui::takeVariableArguments(args, variables, error)) {
    std::fprintf(stderr, "tamrel: %s\n", error.toUtf8().constData());
    return 2;
  }
  tamrel::gui::FrmTamrel window;
  if (codePage) window.setRunCodePage(*codePage);
  if (!drives.isEmpty()) window.setDrives(drives);
  if (!variables.isEmpty()) window.setVariables(variables);
  window.load(args.join(QLatin1Char(' ')));
  window.show();
  return QApplication::exec();
}
