// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the new path ("..." beside the new-path box), completing a directory path when the
// box loses the focus, and the coupled copy check boxes.
#include <string>

#include "replace/DriveList.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

void Workspace::chooseNewPath() {
  const int sel = tree.selected;
  const TreeNode* node = sel >= 1 && sel <= tree.count() ? &tree.node(sel) : nullptr;
  FileSystem& fs = m_platform.fileSystem;
  const bool fileNode = !node || nodeKindExact(node->key) == NodeKind::File;

  if (fileNode) {
    FileDialog& dialog = m_platform.fileDialog;
    const std::string x(node ? afterFirstDot(node->text) : std::string_view());
    dialog.settings.setTitle(Message(MessageId::DialogFindFileTitle));
    dialog.settings.setFilter(Message(MessageId::DialogFindFileFilter).in(codePage()).text(x));
    if (node) {
      dialog.settings.fileName = node->text;
      std::string dir = project.ProjHomeDir;
      if (node->parent) {
        const std::string& parentText = tree.node(node->parent).text;
        // A directory with a drive, and any other absolute one ("/" or a network path),
        // is the place itself; only a relative one is looked for under the project.
        if (const LookedUpPath at = lookupPath(parentText); !leadingVariable(parentText).empty() && !at.variableUnset()) {
          dir = at.path;  // the directory the variable holds
        } else if (parentText.find(':') != std::string::npos || isAbsolutePath(parentText)) {
          dir = parentText;
        } else {
          try {
            if (fs.directoryExists(project.ProjHomeDir + parentText)) dir = project.ProjHomeDir + parentText;
          } catch (const Failure&) {
            // An unreadable directory is no place to start: the project's own serves.
          }
        }
      }
      // The system's separator here is "/", which the paths already use.
      dialog.settings.initDir = dir;
    }
    if (auto chosen = dialog.showOpen()) controls.TxtNewPath = chosen->fileName;
    return;
  }

  ChooserPreset preset;
  const std::string& text = controls.TxtNewPath;
  if (!text.empty()) {
    try {
      if (!fs.volumeLabel(text).empty()) {
        const std::string full = isAbsolutePath(text) ? text : fs.currentDir() + "/" + text;
        const auto volumes = fs.volumes();
        const int v = volumeIndexOf(volumes, full);
        if (v >= 0) preset.drive = volumes[static_cast<std::size_t>(v)].root;
      }
    } catch (const Failure&) {
      // No drive preset: the chooser starts on its own drive.
    }
    try {
      if (fs.directoryExists(text)) preset.directory = text;
    } catch (const Failure&) {
    }
  }
  std::string returnPath = m_platform.directoryChooser.choose(preset);
  if (returnPath.empty()) return;
  addClosingSlash(returnPath);
  controls.TxtNewPath = returnPath;
}

void Workspace::newPathLostFocus() {
  const int sel = tree.selected;
  if (sel < 1 || sel > tree.count()) return;
  if (nodeKindOf(tree.node(sel).key) == NodeKind::File) return;
  addClosingSlash(controls.TxtNewPath);
}

void Workspace::clickCopyFile() {
  if (!controls.ChkCopyFile) return;
  controls.ChkOverwrite = true;
  controls.ChkAllNames = true;
  clickAllNames();
}

void Workspace::clickAllNames() {
  if (controls.ChkCopyFile) controls.ChkAllNames = true;
}

}  // namespace tamrel
