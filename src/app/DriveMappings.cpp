// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveMappings.h"

#include "CommandLineOption.h"

#include "QtSettingsStore.h"
#include "WindowTexts.h"
#include "platform/DriveMapping.h"

namespace tamrel::gui {

// Takes drive mappings from the command line and keeps them in the window settings as text.
// parseDrive splits one into its parts and leaves the outputs untouched when it fails.
bool parseDrive(const QString& mapping, char& letter, QString& dir) {
  const auto parsed = parseDriveMapping(mapping.toStdString());
  if (!parsed) return false;
  letter = parsed->letter;
  dir = QString::fromStdString(parsed->directory);
  return true;
}

QStringList rememberedDrives() { return qStrings(windowSettings().drives()); }

void rememberDrives(const QStringList& mappings) { windowSettings().rememberDrives(utf8Strings(mappings)); }

// The parsed letter and directory serve only as a check here; chosen gets the text as typed.
// Repeats add up in order, and mappings before a bad one remain in chosen.
bool takeDriveArguments(QStringList& args, QStringList& chosen, QString& error) {
  return takeOptionValues(
      args, QStringLiteral("--drive"), caption(Message(MessageId::OptionNoValueAfter).utf8("--drive")),
      [&](const QString& value) {
        char letter = 0;
        QString dir;
        if (!parseDrive(value, letter, dir))
          return caption(Message(MessageId::OptionBadDrive).utf8(value.toStdString()));
        chosen.append(value);
        return QString();
      },
      error);
}

}  // namespace tamrel::gui
