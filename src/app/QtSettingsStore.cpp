// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSettingsStore.h"

#include <QSettings>

namespace tamrel::gui {

namespace {

// Keeps named settings in QSettings and converts between the core's UTF-8 strings and Qt's. Each
// read or write takes its own QSettings object from file() and turns the name into a QString with
// key(). A read gives nullopt when the name is not stored, so that a caller can tell an absent
// setting from an empty text or a false flag. windowSettings() puts one Settings over one store,
// shared by the whole process.
QSettings file() { return QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")); }

QString key(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

}  // namespace

std::optional<std::vector<std::string>> QtSettingsStore::texts(std::string_view name) const {
  const QSettings settings = file();
  if (!settings.contains(key(name))) return std::nullopt;
  return utf8Strings(settings.value(key(name)).toStringList());
}

void QtSettingsStore::setTexts(std::string_view name, const std::vector<std::string>& values) {
  // The temporary QSettings ends with this statement. QSettings objects of one process share their
  // unsaved changes, so a read right after it sees the new value.
  file().setValue(key(name), qStrings(values));
}

std::optional<std::string> QtSettingsStore::text(std::string_view name) const {
  const QSettings settings = file();
  if (!settings.contains(key(name))) return std::nullopt;
  return settings.value(key(name)).toString().toStdString();
}

void QtSettingsStore::setText(std::string_view name, const std::string& value) {
  file().setValue(key(name), QString::fromStdString(value));
}

std::optional<bool> QtSettingsStore::flag(std::string_view name) const {
  const QSettings settings = file();
  if (!settings.contains(key(name))) return std::nullopt;
  return settings.value(key(name)).toBool();
}

void QtSettingsStore::setFlag(std::string_view name, bool value) { file().setValue(key(name), value); }

QStringList qStrings(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
  return list;
}

std::vector<std::string> utf8Strings(const QStringList& texts) {
  std::vector<std::string> list;
  for (const QString& text : texts) list.push_back(text.toStdString());
  return list;
}

presentation::Settings& windowSettings() {
  // Built before the settings that refer to it, and, as statics end in reverse order, destroyed
  // after them.
  static QtSettingsStore store;
  static presentation::Settings settings(store);
  return settings;
}

}  // namespace tamrel::gui
