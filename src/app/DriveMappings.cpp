#include "DriveMappings.h"

#include "CommandLineOption.h"

#include <QSettings>

namespace tamrel::gui {

namespace {

QSettings settings() { return QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")); }

const QString kKey = QStringLiteral("drives");

}  // namespace

bool parseDrive(const QString& mapping, char& letter, QString& dir) {
  if (mapping.size() < 4 || mapping[1] != QLatin1Char(':') || mapping[2] != QLatin1Char('=')) return false;
  const char16_t c = mapping[0].unicode();
  if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  letter = static_cast<char>(c);
  dir = mapping.mid(3);
  return true;
}

QStringList rememberedDrives() {
  QStringList drives;
  for (const QString& mapping : settings().value(kKey).toStringList()) {
    char letter = 0;
    QString dir;
    if (parseDrive(mapping, letter, dir)) drives.append(mapping);
  }
  return drives;
}

void rememberDrives(const QStringList& mappings) { settings().setValue(kKey, mappings); }

bool takeDriveArguments(QStringList& args, QStringList& chosen, QString& error) {
  return takeOptionValues(
      args, QStringLiteral("--drive"), QString::fromUtf8("после --drive не указано значение"),
      [&](const QString& value) {
        char letter = 0;
        QString dir;
        if (!parseDrive(value, letter, dir))
          return QString::fromUtf8("--drive ждёт БУКВА:=КАТАЛОГ, например c:=/mnt/c, указано \"%1\"").arg(value);
        chosen.append(value);
        return QString();
      },
      error);
}

}  // namespace tamrel::gui
