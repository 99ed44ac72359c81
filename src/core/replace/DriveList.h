// SPDX-License-Identifier: GPL-3.0-or-later
// The model behind the drive list of the directory chooser (FrmChDir's Drive1 and the path of
// its directory list Dir1). Here the "drives" are the mounted volumes that
// FileSystem::volumes() reports; the list shows each volume's label.
//
// Use from the window:
//   DriveList drives(ws.platform().fileSystem, ws.platform().prompter);
//   fill the combo box from drives.drives() (label for the text), select drives.current();
//   on a preset directory: drives.setPath(dir), which also selects the drive that holds it;
//   when the user opens a directory in the list: drives.setPath(dir);
//   on the combo box's change: drives.change(newIndex), then reselect drives.current() and
//   show drives.path() in the directory list (a failed change has already shown
//   "Диск <label> недоступен" and gone back to the drive of the previous path).
// "Открыть" returns drives.path(); "Отмена" and the close box return "".
// All paths are Windows-1251 texts in the project's form with "/" separators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Prompter.h"

namespace tamrel {

// The index of the volume whose root holds path (the longest matching root; "\\" read as
// "/"); -1 when none does. A relative path is held by no volume.
int volumeIndexOf(const std::vector<Volume>& volumes, std::string_view path);

// How the drive list names a volume: its mount point, with its label beside it where the
// label says more ("/ (vda)", "/media/usb").
std::string driveText(const Volume& volume);

class DriveList {
 public:
  // Reads the volumes and starts on the volume of the current directory, its path being
  // the current directory.
  DriveList(FileSystem& fileSystem, Prompter& prompter);

  const std::vector<Volume>& drives() const { return m_drives; }
  // Index into drives() of the selected drive; -1 only when there are no volumes at all.
  int current() const { return m_current; }
  // The directory list's path: no closing separator except at a volume root such as "/".
  const std::string& path() const { return m_path; }

  // The directory list was set to dir (the user opened it, or a preset): the path becomes
  // dir and the drive list follows to the volume that holds it, without the Change check.
  void setPath(const std::string& dir);

  // Drive1's Change: the directory list goes to the root of drives()[index]. When that
  // directory is not available, the "Диск ... недоступен" box is shown and the list returns
  // to the drive of the path it had before (the path itself is kept). Returns whether the
  // new drive took.
  bool change(int index);

  // The index of the volume whose root holds path (the longest matching root); -1 if none.
  int driveOf(const std::string& path) const;

 private:
  FileSystem& m_fileSystem;
  Prompter& m_prompter;
  std::vector<Volume> m_drives;
  int m_current = -1;
  std::string m_path;
};

}  // namespace tamrel
