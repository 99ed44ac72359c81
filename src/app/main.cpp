// Starts the window on the project named by the command line (its arguments joined with
// single spaces), or with the open dialog when there is none.
#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "FrmTamrel.h"
#include "Icons.h"
#include "platform/TemporaryFiles.h"
#include "QtPlatform.h"

int main(int argc, char** argv) {
  // Asked from a shell, where there may be no display: answered before any window exists.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tamrel %s\n", TAMREL_VERSION);
    return 0;
  }
  // A window ended by a signal (its terminal closed, a logout, kill) during a save leaves
  // no half-written temporary file behind.
  tamrel::temporary::removeOnSignals();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tamrel"));
  QApplication::setWindowIcon(tamrel::gui::appIcon());
  tamrel::gui::installRussianQtTexts();
  QStringList args = QApplication::arguments();
  args.removeFirst();
  tamrel::gui::FrmTamrel window;
  window.load(args.join(QLatin1Char(' ')));
  window.show();
  return QApplication::exec();
}
