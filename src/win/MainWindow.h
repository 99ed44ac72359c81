// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in Win32: every control in its design place (kept in twips, shown at the
// monitor's DPI), bound to one Workspace. Each handler copies the controls into the
// workspace's controls, calls the workspace's command and shows what it changed; the rules
// themselves live in the core and the presentation layer.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WinPorts.h"
#include "platform/NativeFileSystem.h"
#include "workspace/Workspace.h"

namespace tamrel::win {

// The controls' ids (and their WM_COMMAND ids); the tests find each control by its id.
enum ControlId : int {
  IdSSTab1 = 100,
  IdTreeView1,
  IdFrame1,
  IdLabel1_0,
  IdTxtOldPath,
  IdLabel1_1,
  IdTxtNewPath,
  IdCmdChNewPath,
  IdChkAllNames,
  IdChkAllProj,
  IdChkCopyFile,
  IdChkOverwrite,
  IdCmdChangePath,
  IdCmdFindFiles,
  IdCmdReport,
  IdCmdAbout,
  IdMSFlexGrid1,
  IdTxtEditCell,
  IdFrame3,
  IdLabel2,
  IdTxtOldSQL,
  IdLabel3,
  IdTxtNewSQL,
  IdCmdReplaceSQL,
  IdCmdSortSQL_0,
  IdCmdSortSQL_1,
  IdCmdLoadSQL,
  IdFrame2,
  IdCmdOpenProj,
  IdCmdSave,
  IdCmdSaveAs,
  IdCmdExport_0,
  IdCmdExport_1,
  IdCmdShowChanges,
  IdStatusLine,
  IdProgressBar1,
  IdLblCopyProgress,
  IdCmdCancelCopy,
  IdCmdExit,
  IdLast,
  // Commands without a control of their own: the shortcuts.
  IdUndo = 300,
  IdRedo,
  IdRecentFirst = 400,  // the open button's menu of recent projects
};

// What the tests put in place of the real dialogs; left empty, the window makes its own.
struct Injected {
  Prompter* prompter = nullptr;
  FileDialog* fileDialog = nullptr;
  DirectoryChooser* chooser = nullptr;
};

class MainWindow {
 public:
  explicit MainWindow(Injected injected = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return m_hwnd; }
  HWND control(int id) const;
  Workspace& workspace() { return *m_ws; }

  // The Load event: the open sequence with the command line's project (nothing: the open
  // dialog is shown first).
  void load(const std::wstring& projectFile);
  // The window's shortcuts and its dialog keys (Tab between the controls): true when the
  // message was taken.
  bool preTranslate(MSG& msg);
  // The size that the design gives at the window's DPI, and the DPI itself.
  UINT dpi() const { return m_dpi; }
  // Whether closing the window ends the thread's message loop (the program's window does).
  void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

 private:
  friend void registerWindowClasses();
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  void createControls();
  void applyFonts();
  void applyAllPlaces();
  void resized(int clientWidth, int clientHeight);
  void showTab(int tab);
  RECT pixels(int id) const;

  // A command: the controls into the workspace, the call, the workspace back into the controls.
  bool run(const std::function<void(Workspace&)>& command);
  // A button's command: the editors that hold the focus let go of it first.
  void press(int button, const std::function<void(Workspace&)>& command);
  bool leaveEditors();
  bool pullControls();
  void pushControls();
  void refreshViews();
  void afterCommand();
  void command(int id, int code);
  LRESULT notify(NMHDR* header);

  void reloadTree();
  void showTreeSelection();
  void reloadGrid();
  void showColumnWidths();
  void columnWidthsFollow(int deltaW);
  LRESULT drawGridCell(NMLVCUSTOMDRAW* draw);
  void gridClicked(POINT at, bool extend);
  void gridDoubleClicked(POINT at);
  void headerDoubleClicked(int column);
  void gridKey(WPARAM key);
  void gridOpensEditor(bool opens);
  bool editorOpen() const;
  void followCell();
  bool closeCellEditor(bool escape, bool refocus);
  void newPathLeft();
  void undoOrRedo(bool undo);
  void openNamed(const std::wstring& file);
  void dropped(HDROP drop);
  void showRecentMenu();
  void about();

  std::wstring windowText(int id) const;
  std::wstring captionOf(const std::string& utf8Russian) const;

  HWND m_hwnd = nullptr;
  UINT m_dpi = 96;
  HFONT m_font = nullptr, m_boldFont = nullptr, m_buttonFont = nullptr;
  HWND m_tooltip = nullptr;
  HACCEL m_accelerators = nullptr;
  std::map<int, HWND> m_controls;
  // The design places in twips, inside the client area (the containers' offsets added), as
  // the resize rule moves them.
  struct Place {
    double left = 0, top = 0, width = 0, height = 0;
  };
  std::map<int, Place> m_places;
  int m_minWidth = 0, m_minHeight = 0, m_lastWidth = 0, m_lastHeight = 0;
  std::array<int, 6> m_columnWidths{};
  std::array<int, 6> m_shownColumnWidths{};

  std::unique_ptr<WinPrompter> m_ownPrompter;
  std::unique_ptr<WinFileDialog> m_ownDialog;
  std::unique_ptr<WinDirectoryChooser> m_ownChooser;
  std::unique_ptr<WinProgress> m_progress;
  Prompter* m_prompter = nullptr;
  NativeFileSystem m_fileSystem;
  std::unique_ptr<Workspace> m_ws;

  std::vector<HTREEITEM> m_treeItems;  // by node index
  unsigned long m_seenTreeRevision = ~0ul;
  unsigned long m_seenGridRevision = ~0ul;
  unsigned long m_seenHistoryEvents = ~0ul;
  std::wstring m_statusTip;
  std::vector<std::wstring> m_recent;

  bool m_inCommand = false;
  bool m_syncing = false;
  bool m_newPathFocused = false;
  bool m_closingEditor = false;
  bool m_closeWhenDone = false;
  int m_tab = 0;
  bool m_quitOnDestroy = true;
};

// Registers the window classes and the common controls once per process.
void registerWindowClasses();

}  // namespace tamrel::win
