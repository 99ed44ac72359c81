// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentProjects.h"

#include <QDir>
#include <QFileInfo>

#include "QtSettingsStore.h"

namespace tamrel::gui {

// Filters the remembered projects down to those that are files now, and derives the open dialog's
// directories from that list. The filter leaves the stored names alone, so a project on an
// unmounted disk is offered again once its file is back.
QStringList RecentProjects::list() {
  QStringList present;
  for (const std::string& stored : windowSettings().recentProjects()) {
    const QString name = QString::fromStdString(stored);
    if (QFileInfo(name).isFile()) present.push_back(name);
  }
  return present;
}

void RecentProjects::add(const QString& projectFile) {
  if (projectFile.isEmpty()) return;
  // Relative names are taken from the current directory and "." and ".." are removed, so
  // "a/../p.apr" and "p.apr" are remembered under one spelling.
  windowSettings().rememberRecentProject(QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath()).toStdString());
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
