// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShareSetting.h"

#include "QtPlatform.h"
#include "QtSettingsStore.h"
#include "replace/Shares.h"
#include "text/PathRules.h"
#include "workspace/Workspace.h"

namespace tamrel::gui {

QStringList rememberedShares() { return qStrings(windowSettings().shares()); }

void changePathOnShares(Workspace& ws, const QStringList& shares) {
  std::vector<Share> parsed;
  for (const QString& s : shares)
    if (const auto bytes = encoded(s, ws.codePage()))
      if (auto share = parseShare(*bytes)) parsed.push_back(*share);
  // What the press replaces, read before it: the replacement rebuilds the tree.
  const int node = ws.tree.selected;
  const bool fileNode =
      node >= 1 && node <= ws.tree.count() && nodeKindOf(ws.tree.node(node).key) == NodeKind::File;
  const Controls controls = ws.controls;
  ws.changePath();
  if (parsed.empty() || ws.lastReport.notCopiedFiles > 0) return;
  const auto other = otherSpelling(controls.TxtOldPath, parsed, ws.codePage());
  if (!other) return;
  std::optional<ReplaceRequest> same =
      fileNode            ? ReplaceRequest::forFileText(ws.tree, *other, controls.TxtNewPath, ws.codePage())
      : controls.ChkAllProj ? ReplaceRequest::forWholeProject(ws.tree, *other, controls.TxtNewPath)
                            : ReplaceRequest::forDirectoryText(ws.tree, *other, controls.TxtNewPath, ws.codePage());
  if (!same) return;
  if (fileNode && controls.ChkAllNames) same->scope = ReplaceScope::FileWithSameNames;
  same->setCopy({controls.ChkCopyFile, controls.ChkOverwrite});
  const CommandReport first = ws.lastReport;
  ws.replace(*same);
  ws.lastReport.changedEntries += first.changedEntries;
  ws.lastReport.copiedFiles += first.copiedFiles;
  ws.lastReport.missingAtNewPlace += first.missingAtNewPlace;
}

}  // namespace tamrel::gui
