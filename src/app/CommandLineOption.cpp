// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineOption.h"

namespace tamrel::gui {

// Scans the arguments once and cuts out each option as its value is accepted, so on failure the
// earlier ones are already gone while the refused one stays.
bool takeOptionValues(QStringList& args, const QString& option, const QString& missingValue,
                      const std::function<QString(const QString&)>& accept, QString& error) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString value;
    qsizetype taken = 1;
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        error = missingValue;
        return false;
      }
      value = args[i + 1];
      taken = 2;
    } else if (args[i].startsWith(option + QLatin1Char('='))) {
      value = args[i].mid(option.size() + 1);
    } else {
      continue;
    }
    error = accept(value);
    if (!error.isEmpty()) return false;
    args.remove(i, taken);
    // The next argument has moved to position i, so step back to meet it.
    --i;
  }
  return true;
}

}  // namespace tamrel::gui
