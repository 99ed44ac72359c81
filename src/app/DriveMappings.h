// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window looks up the paths of a drive letter on a system without drive letters:
// mappings like "c:=/mnt/c", remembered in the settings ("drives") and given for one run by
// "--drive c:=/mnt/c" on the command line, as the command line program takes them.
#pragma once

#include <QString>
#include <QStringList>

namespace tamrel::gui {

// One mapping "LETTER:=DIR" (the letter in either case, the directory not empty) into its
// parts; false when it is not of that shape.
bool parseDrive(const QString& mapping, char& letter, QString& dir);

// The remembered mappings; none when there is no setting. Ill-shaped entries are left out.
QStringList rememberedDrives();
void rememberDrives(const QStringList& mappings);

// Takes every "--drive MAPPING" (or "--drive=MAPPING") out of the program's arguments into
// chosen; false with the reason in error when a mapping is missing or ill-shaped.
bool takeDriveArguments(QStringList& args, QStringList& chosen, QString& error);

}  // namespace tamrel::gui
