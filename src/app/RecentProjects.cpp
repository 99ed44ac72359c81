// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentProjects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tamrel::gui {

namespace {
const QString kKey = QStringLiteral("recentProjects");

QStringList stored() {
  const QSettings settings(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
  return settings.value(kKey).toStringList();
}
}  // namespace

QStringList RecentProjects::list() {
  QStringList present;
  for (const QString& name : stored())
    if (QFileInfo(name).isFile()) present.push_back(name);
  return present;
}

void RecentProjects::add(const QString& projectFile) {
  if (projectFile.isEmpty()) return;
  const QString name = QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath());
  QStringList names = stored();
  if (!names.isEmpty() && names.front() == name) return;  // nothing to write
  names.removeAll(name);
  names.prepend(name);
  while (names.size() > kLimit) names.removeLast();
  QSettings settings(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
  settings.setValue(kKey, names);
}

QList<QUrl> RecentProjects::directories() {
  QList<QUrl> urls;
  for (const QString& name : list()) {
    const QUrl dir = QUrl::fromLocalFile(QFileInfo(name).absolutePath());
    if (!urls.contains(dir)) urls.push_back(dir);
  }
  return urls;
}

}  // namespace tamrel::gui
