// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own modal directory chooser: a drive list of the mounted volumes above a tree
// of directories, "Открыть" and "Отмена". Its rules (the drives, the preset, the names in the
// project's code page, what is returned) are presentation::ChooserModel's; this window only
// shows the model and hands it what the user did.
#pragma once

#include <QDialog>

#include <string>

#include "ChooserModel.h"
#include "platform/DirectoryChooser.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace tamrel::gui {

class FrmChDir final : public QDialog, public DirectoryChooser {
  Q_OBJECT

 public:
  FrmChDir(FileSystem& fileSystem, Prompter& prompter, QWidget* parent = nullptr);
  ~FrmChDir() override;

  // Starts afresh on the volumes as they are now, applies the preset, waits for the user and
  // returns ReturnPath (in the file system's code page, the project's; empty after "Отмена" or the close box).
  std::string choose(const ChooserPreset& preset) override;

  // The choice of the last use; it outlives the window's closing.
  const std::string& returnPath() const { return m_chooser.returnPath(); }

  // For the window's tests: the directory list's path as the core sees it.
  std::string currentPath() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fillDrives();
  void showDrive();
  void showPath();
  void driveChanged(int index);
  void dirActivated();
  void openClicked();
  void cancelClicked();

  presentation::ChooserModel m_chooser;
  QComboBox* m_drive1 = nullptr;
  QTreeView* m_dir1 = nullptr;
  QFileSystemModel* m_model = nullptr;
  QPushButton* m_open = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_filling = false;
};

}  // namespace tamrel::gui
