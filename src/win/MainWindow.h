// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in Win32: a binding of the presentation layer's main form, grid
// interaction and layout. It creates the controls of the layout's table at their places (in
// twips, shown at the monitor's DPI), hands the form what the user typed, ticked and clicked,
// and shows what the form's revisions say changed; the rules are the models'.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GridInteraction.h"
#include "MainForm.h"
#include "MainLayout.h"
#include "WinPorts.h"
#include "platform/NativeFileSystem.h"

namespace tamrel::presentation {
class Settings;
class SettingsStore;
}

namespace tamrel::win {

// What the tests put in place of the real dialogs and the user's settings; left empty, the
// window makes its own.
struct Injected {
  Prompter* prompter = nullptr;
  FileDialog* fileDialog = nullptr;
  DirectoryChooser* chooser = nullptr;
  presentation::Settings* settings = nullptr;
};

class MainWindow {
 public:
  explicit MainWindow(Injected injected = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return m_hwnd; }
  // The control of that name in the layout's table ("TxtNewPath"), or the status line
  // ("StatusLine"); nullptr for another name.
  HWND control(std::string_view name) const;
  presentation::MainForm& form() { return *m_form; }
  Workspace& workspace() { return m_form->workspace(); }
  const presentation::GridInteraction& grid() const { return *m_grid; }

  // The Load event: the command line's project (nothing: the open dialog is shown first).
  void load(const std::wstring& projectFile);
  // The code page every project of this run opens in ("--codepage"), whatever was chosen for it.
  void setRunCodePage(const CodePage& codePage);
  // The window's shortcuts and its dialog keys (Tab between the controls): true when the
  // message was taken.
  bool preTranslate(MSG& msg);
  UINT dpi() const { return m_dpi; }
  // Whether closing the window ends the thread's message loop (the program's window does).
  void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

 private:
  friend void registerWindowClasses();
  class Host;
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
  RECT pixels(std::size_t index) const;
  HWND at(std::size_t index) const { return m_controls[index]; }
  std::optional<std::size_t> indexOf(HWND hwnd) const;

  // The boxes, check boxes and grid width handed to the form before it runs anything.
  void handIn();
  // What the form's revisions say changed, shown.
  void refresh();
  // An outcome that refused a box's text: the box takes the keyboard.
  void followOutcome(const presentation::Outcome& outcome);
  void action(presentation::ActionId id, HWND button);
  void clickedCheck(presentation::Check check);
  void selectNode(int node);
  bool commitEditor();

  void reloadTree();
  void showTreeSelection();
  void reloadGrid();
  void showColumnWidths();
  LRESULT drawGridCell(NMLVCUSTOMDRAW* draw);
  void apply(const presentation::GridOutcome& outcome);
  void viewSelectionChanged();
  void gridClicked(POINT at, bool extend);
  void gridDoubleClicked(POINT at);
  void gridKey(WPARAM key);
  void editorKey(WPARAM key);
  void followCell();
  std::string editorText() const;
  void newPathLeft();
  void undoOrRedo(bool undo);
  void openNamed(const std::wstring& file);
  void dropped(HDROP drop);
  void showRecentMenu();
  void showChanges();
  // The tree root's menu: the project's code page, the path variables, the extensions' paths.
  void showTreeMenu(POINT screen);
  void closeRequested();

  HWND m_hwnd = nullptr;
  UINT m_dpi = 96;
  HFONT m_font = nullptr, m_boldFont = nullptr, m_buttonFont = nullptr;
  HWND m_tooltip = nullptr;
  HWND m_status = nullptr;
  HACCEL m_accelerators = nullptr;
  std::vector<HWND> m_controls;  // by the index of the layout's table; nullptr for a tab page
  std::vector<int> m_pages;      // the tab page of each control: 0, 1, or -1 for both
  presentation::MainLayout m_layout;
  SIZE m_minimum{};  // the first client size, in pixels, which the window never goes below

  std::unique_ptr<WinPrompter> m_ownPrompter;
  std::unique_ptr<WinFileDialog> m_ownDialog;
  std::unique_ptr<WinDirectoryChooser> m_ownChooser;
  std::unique_ptr<presentation::SettingsStore> m_ownStore;
  std::unique_ptr<presentation::Settings> m_ownSettings;
  presentation::Settings* m_settings = nullptr;
  std::unique_ptr<WinProgress> m_progress;
  Prompter* m_prompter = nullptr;
  NativeFileSystem m_fileSystem;
  std::unique_ptr<presentation::MainForm> m_form;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<presentation::GridInteraction> m_grid;

  presentation::FormRevisions m_seen;
  bool m_seenAny = false;
  std::vector<HTREEITEM> m_treeItems;  // by node index
  presentation::CellPos m_anchor{1, 1};  // the view's selection: its other corner
  std::wstring m_statusTip;
  presentation::StatusText m_statusText;  // what the status line draws, its warnings in red
  void drawStatus(const DRAWITEMSTRUCT& item) const;
  std::wstring m_cellText;  // the text a cell lends the list while it draws

  bool m_syncing = false;
  bool m_quitOnDestroy = true;
  int m_tab = 0;
};

// Registers the window classes and the common controls once per process.
void registerWindowClasses();

}  // namespace tamrel::win
