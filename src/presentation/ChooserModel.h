// SPDX-License-Identifier: GPL-3.0-or-later
// The directory chooser's rules without a window: the drive list (the mounted volumes, the
// drive following the directory, the refusal of a drive that is not there), where a preset
// opens it, what opening a directory in the list makes of its name in the project's code
// page, and what "Открыть" and "Отмена" return. A window shows drives() and shownDirectory()
// whenever revision() has moved, and hands the user's moves to the model.
//
// Paths are in the project's form (the file system's code page, "/" separators); the names
// a window's directory list speaks are native: UTF-8 with "/" separators.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/DirectoryChooser.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"
#include "replace/DriveList.h"

namespace tamrel::presentation {

class ChooserModel {
 public:
  ChooserModel(FileSystem& fileSystem, Prompter& prompter);

  // Starts afresh on the volumes as they are now, on the current directory, then applies the
  // preset: its drive when it names one of the volumes, then its directory (relative to the
  // current directory, in any letter case) when that is a directory whose name the project's
  // code page can write. The choice of an earlier use is forgotten.
  void start(const ChooserPreset& preset);

  // The drive list: the volumes, each one's text (UTF-8) and the selected one (-1 with no
  // volumes).
  const std::vector<Volume>& volumes() const { return m_drives->drives(); }
  std::vector<std::string> driveTexts() const;
  int currentDrive() const;
  // The directory the list shows, native; empty when the opened directory's name is outside
  // the project's code page (nothing is marked then).
  std::string shownDirectory() const;
  // The path "Открыть" would return, in the project's form; empty when there is none.
  const std::string& path() const;

  // The user picked drive `index` in the list: its root is shown, or, when it is not there,
  // the "Диск ... недоступен" box is shown and the previous drive comes back.
  void chooseDrive(int index);
  // The user opened this directory (native, clean) in the list.
  void openDirectory(const std::string& native);
  // "Открыть": true when there is a path to return (returnPath() holds it); false after
  // telling the user that the opened directory's name cannot be written into the project.
  bool open();
  // "Отмена", Esc and the close box: nothing is returned.
  void cancel();
  const std::string& returnPath() const { return m_returnPath; }

  const CodePage& codePage() const { return m_fileSystem.codePage(); }

  // Moves whenever the drive list, the selected drive or the shown directory changes.
  int revision() const { return m_revision; }

 private:
  void applyDirectory(const std::string& directory);

  FileSystem& m_fileSystem;
  Prompter& m_prompter;
  std::unique_ptr<DriveList> m_drives;
  std::string m_returnPath;
  int m_revision = 0;
};

}  // namespace tamrel::presentation
