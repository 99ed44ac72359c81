// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window driven through its controls' own messages, as a user's clicks and keys
// reach them: a tree node selected, a new path typed, "Заменить" pressed, an SQL cell edited
// in place, the project saved. The saved bytes must be those that the core writes for the
// same commands (what the Linux window writes), and the window must ask the same questions.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MainWindow.h"
#include "FindFilesDialog.h"
#include "FindFilesSession.h"
#include "Settings.h"
#include "platform/NativeFileSystem.h"
#include "Scripted.h"
#include "WinText.h"

namespace tamrel {
namespace {

using test::ScriptedChooser;
using test::ScriptedFileDialog;
using test::ScriptedPrompter;
using test::TempDir;
using win::MainWindow;

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeAll(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string sampleBytes() { return readAll(std::filesystem::path(TAMREL_SOURCE_DIR) / "examples/sample/sample.apr"); }

// Lets the window handle what its commands posted (a re-expand, a close).
void pump() { win::pumpMessages(); }

std::wstring textOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  GetWindowTextW(hwnd, buffer, 4096);
  return buffer;
}

// The label of a tree item.
std::wstring labelOf(HWND tree, HTREEITEM item) {
  wchar_t buffer[1024] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = buffer;
  data.cchTextMax = 1024;
  TreeView_GetItem(tree, &data);
  return buffer;
}

// The tree item whose label reads `label`, searched depth first.
HTREEITEM findItem(HWND tree, HTREEITEM item, const std::wstring& label) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    if (labelOf(tree, item) == label) return item;
    if (HTREEITEM found = findItem(tree, TreeView_GetChild(tree, item), label)) return found;
  }
  return nullptr;
}

// Every label of the tree control, depth first.
void labelsOf(HWND tree, HTREEITEM item, std::vector<std::wstring>& labels) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    labels.push_back(labelOf(tree, item));
    labelsOf(tree, TreeView_GetChild(tree, item), labels);
  }
}

// The workspace's nodes in the same order: children after their parent, in the order added.
void nodeTexts(const Tree& tree, int node, std::vector<std::wstring>& texts) {
  texts.push_back(win::fromProject(tree.node(node).text, kWindows1251));
  for (int child = tree.firstChild(node); child; child = tree.nextSibling(child)) nodeTexts(tree, child, texts);
}

void clickAt(HWND hwnd, POINT at, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  SendMessageW(hwnd, down, MK_LBUTTON, where);
  SendMessageW(hwnd, up, 0, where);
}

// The middle of a grid cell (row from 1) in the list's client area.
POINT cellCentre(HWND list, int row, int col) {
  RECT r{};
  r.top = col;
  r.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void key(HWND hwnd, WPARAM vk) {
  SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
  SendMessageW(hwnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

struct Dialogs {
  ScriptedPrompter prompter;
  ScriptedFileDialog dialog;
  ScriptedChooser chooser;
};

std::vector<MessageId> idsOf(const ScriptedPrompter& prompter) {
  std::vector<MessageId> ids;
  for (const test::Asked& a : prompter.asked) ids.push_back(a.id);
  return ids;
}

const std::string kNewDirectory = "D:\\moved\\data\\";
const std::string kNewQuery = "select * from lakes where area > 10";

// The same commands through the presentation layer without a window: what the Linux window,
// a binding of the same models, writes for them.
std::string reference(const std::filesystem::path& project, Dialogs& d) {
  test::Harness h;
  h.prompter.answers = d.prompter.answers;
  presentation::MainForm form(Platform{h.prompter, h.dialog, h.chooser, h.fileSystem, h.progress});
  EXPECT_TRUE(form.load(project.string()).ran());
  Workspace& ws = form.workspace();
  int node = 0;
  for (int i = 1; i <= ws.tree.count() && !node; ++i)
    if (ws.tree.node(i).text == "data/") node = i;
  EXPECT_GT(node, 0);
  form.selectNode(node);
  form.setText(presentation::Box::NewPath, kNewDirectory);
  form.press(presentation::ActionId::ChangePath);
  form.run([](Workspace& w) { w.editSqlCell(1, 2, kNewQuery); });
  form.press(presentation::ActionId::Save);
  d.prompter.asked = h.prompter.asked;
  return readAll(project);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project = dir.path() / "sample.apr";
    writeAll(project, sampleBytes());
  }
  TempDir dir;
  std::filesystem::path project;
};

TEST_F(MainWindowTest, ReplaceEditAndSaveThroughTheControlsWriteWhatTheCoreWrites) {
  Dialogs expected;
  expected.prompter.answers = {Answer::Yes};  // "save the changes?"
  const std::string original = readAll(project);
  const std::string wanted = reference(project, expected);
  ASSERT_NE(wanted, original);
  const std::vector<std::string> expectedNames = test::allNames(dir.path());
  // The same file again, for the window, and nothing else beside it.
  std::filesystem::remove_all(dir.path());
  std::filesystem::create_directories(dir.path());
  writeAll(project, original);

  Dialogs d;
  d.prompter.answers = {Answer::Yes};
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  ASSERT_NE(window.hwnd(), nullptr);
  ShowWindow(window.hwnd(), SW_SHOW);
  window.load(project.wstring());
  pump();
  EXPECT_EQ(textOf(window.hwnd()), L"sample.apr — " + win::wide("Смена пути в проекте"));

  const HWND tree = window.control("TreeView1");
  HTREEITEM data = findItem(tree, TreeView_GetRoot(tree), L"data/");
  ASSERT_NE(data, nullptr);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(data));
  EXPECT_EQ(textOf(window.control("TxtOldPath")), L"data/");
  EXPECT_EQ(textOf(window.control("Label1_0")), win::wide("Старый каталог"));

  const std::wstring newPath = win::wide(kNewDirectory);
  SendMessageW(window.control("TxtNewPath"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newPath.c_str()));
  SendMessageW(window.control("CmdChangePath"), BM_CLICK, 0, 0);
  pump();
  std::vector<std::wstring> shown, nodes;
  labelsOf(tree, TreeView_GetRoot(tree), shown);
  nodeTexts(window.workspace().tree, 1, nodes);
  EXPECT_EQ(shown, nodes);
  EXPECT_EQ(findItem(tree, TreeView_GetRoot(tree), L"data/"), nullptr);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::wstring& s) { return s.find(L"moved") != std::wstring::npos; }));
  EXPECT_EQ(textOf(window.hwnd()), L"sample.apr* — " + win::wide("Смена пути в проекте"));

  // The SQL tab, clicked on its caption; a cell clicked, F2, the text typed, Enter.
  const HWND tabs = window.control("SSTab1");
  RECT caption{};
  TabCtrl_GetItemRect(tabs, 1, &caption);
  clickAt(tabs, {(caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2});
  pump();
  const HWND grid = window.control("MSFlexGrid1");
  ASSERT_TRUE(IsWindowVisible(grid));
  ASSERT_GE(ListView_GetItemCount(grid), 1);
  clickAt(grid, cellCentre(grid, 1, 2));
  EXPECT_EQ(window.grid().shownSelection().current, (presentation::CellPos{1, 2}));
  key(grid, VK_F2);
  const HWND editor = window.control("TxtEditCell");
  ASSERT_TRUE(IsWindowVisible(editor));
  const std::wstring query = win::wide(kNewQuery);
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query.c_str()));
  key(editor, VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(editor));
  EXPECT_EQ(window.workspace().grid.textMatrix(1, 2), kNewQuery);

  SendMessageW(window.control("CmdSave"), BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(readAll(project), wanted);
  EXPECT_EQ(idsOf(d.prompter), idsOf(expected.prompter));
  EXPECT_EQ(textOf(window.hwnd()), L"sample.apr — " + win::wide("Смена пути в проекте"));
  EXPECT_EQ(test::allNames(dir.path()), expectedNames);
}

// A box's text that the project's code page cannot spell is said and stops the command:
// nothing is replaced, and the box keeps what was typed.
TEST_F(MainWindowTest, ATextOutsideTheCodePageIsRefusedBeforeTheCommandRuns) {
  Dialogs d;
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  window.load(project.wstring());
  const std::wstring typed = L"D:\\\u65e5\u672c\\";
  SendMessageW(window.control("TxtNewPath"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  SendMessageW(window.control("CmdChangePath"), BM_CLICK, 0, 0);
  pump();
  ASSERT_EQ(d.prompter.asked.size(), 1u);
  EXPECT_EQ(d.prompter.asked[0].id, MessageId::FieldNotInCodePage);
  EXPECT_EQ(textOf(window.control("TxtNewPath")), typed);
  EXPECT_FALSE(window.workspace().modified());
  EXPECT_EQ(GetFocus(), window.control("TxtNewPath"));
}

// The captions, the tabs and the title come from the catalog in the window's language.
TEST_F(MainWindowTest, InEnglishTheCaptionsAndTheTitleAreEnglish) {
  win::setLanguage(Language::English);
  Dialogs d;
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  window.load(project.wstring());
  win::setLanguage(Language::Russian);
  EXPECT_EQ(textOf(window.hwnd()), L"sample.apr - Change paths in a project");
  EXPECT_EQ(textOf(window.control("CmdChangePath")), L"Replace");
  EXPECT_EQ(textOf(window.control("ChkCopyFile")), L"Copy files");
  EXPECT_EQ(textOf(window.control("Label1_0")), L"Old root");
  wchar_t tab[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = tab;
  item.cchTextMax = 64;
  TabCtrl_GetItem(window.control("SSTab1"), 0, &item);
  EXPECT_STREQ(tab, L"Main");
}

// What the timer below drives: the find dialog, once it is up, searched and applied.
struct FindDriver {
  int stage = 0;
  int ticks = 0;
};
FindDriver* g_driver = nullptr;

void CALLBACK driveFindDialog(HWND, UINT, UINT_PTR, DWORD) {
  FindDriver& d = *g_driver;
  if (++d.ticks > 3000) return;  // about a minute: the test fails on what it finds then
  const HWND dialog = FindWindowW(L"TamrelFindFilesWindow", nullptr);
  if (!dialog) return;
  const HWND search = GetDlgItem(dialog, win::FindFilesDialog::IdSearch);
  const HWND apply = GetDlgItem(dialog, win::FindFilesDialog::IdApply);
  if (d.stage == 0 && IsWindowEnabled(search)) {
    // The folders' list takes the keyboard first, as it does when the dialog comes up: its
    // notifications must not read as the dialog's cancel.
    SetFocus(GetDlgItem(dialog, win::FindFilesDialog::IdFolders));
    SendMessageW(search, BM_CLICK, 0, 0);
    d.stage = 1;
  } else if (d.stage == 1 && IsWindowEnabled(apply)) {
    d.stage = 2;
    SendMessageW(apply, BM_CLICK, 0, 0);
  }
}

// "Найти файлы…" searches on its worker thread, its proposal is applied as a directory
// replacement and saved: the same bytes as the session and the form make without a window.
TEST_F(MainWindowTest, FindFilesSearchesOnItsThreadAndItsMovesAreWhatTheSessionMakes) {
  for (const char* name : {"roads.shp", "roads.dbf", "rivers.shp", "rivers.dbf", "lakes.shp", "lakes.dbf"}) {
    std::filesystem::create_directories(dir.path() / "moved" / "data");
    writeAll(dir.path() / "moved" / "data" / name, "x");
  }
  const std::u8string folder8 = (dir.path() / "moved").u8string();
  const std::string folder(folder8.begin(), folder8.end());
  const std::string original = readAll(project);

  std::string wanted;
  {
    test::Harness h;
    h.prompter.answers = {Answer::Yes};
    presentation::MainForm form(Platform{h.prompter, h.dialog, h.chooser, h.fileSystem, h.progress});
    ASSERT_TRUE(form.load(project.string()).ran());
    const presentation::FindFilesStart start = form.findFilesStart();
    presentation::FindFilesSession session(start.missing, start.projectHome, *start.codePage);
    ASSERT_EQ(session.addFolder(folder), presentation::FindFilesSession::AddFolder::Added);
    const presentation::SearchJob job = session.startSearch();
    NativeFileSystem fs;
    fs.setCodePage(*start.codePage);
    std::atomic<bool> cancel{false};
    session.finish(presentation::runSearch(job, fs, cancel));
    ASSERT_FALSE(session.moves().empty());
    form.applyMoves(session.moves(), start.projectHome);
    form.press(presentation::ActionId::Save);
    wanted = readAll(project);
    ASSERT_NE(wanted, original);
  }
  writeAll(project, original);
  std::filesystem::remove(dir.path() / "sample.apr.old");
  std::filesystem::remove(dir.path() / "sample.old");

  Dialogs d;
  d.prompter.answers = {Answer::Yes};
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  settings.rememberFindFolders({folder});  // offered again, as after an earlier search
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  window.load(project.wstring());
  FindDriver driver;
  g_driver = &driver;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, driveFindDialog);
  SendMessageW(window.control("CmdFindFiles"), BM_CLICK, 0, 0);  // returns when the dialog closes
  KillTimer(nullptr, timer);
  g_driver = nullptr;
  EXPECT_EQ(driver.stage, 2);
  EXPECT_TRUE(window.workspace().modified());
  EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
  SendMessageW(window.control("CmdSave"), BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(readAll(project), wanted);
}

// A project opens in the code page chosen for it (remembered by its full name); another
// project, without a choice, opens in Windows-1251. The tree shows the names as decoded.
TEST_F(MainWindowTest, AProjectOpensInTheCodePageChosenForIt) {
  const std::filesystem::path german = dir.path() / "karte.apr";
  writeAll(german, test::projectWithPaths({"daten/stra\xDF" "e.shp"}));
  const std::filesystem::path other = dir.path() / "other.apr";
  writeAll(other, test::projectWithPaths({"daten/stra\xDF" "e.shp"}));
  Dialogs d;
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  const std::u8string full = german.u8string();
  settings.rememberProjectCodePage(std::string(full.begin(), full.end()), kWindows1252);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  const HWND tree = window.control("TreeView1");

  window.load(german.wstring());
  EXPECT_EQ(&window.form().codePage(), &kWindows1252);
  EXPECT_NE(findItem(tree, TreeView_GetRoot(tree), L"stra\u00DFe.shp"), nullptr);

  window.load(other.wstring());
  EXPECT_EQ(&window.form().codePage(), &kWindows1251);
  EXPECT_NE(findItem(tree, TreeView_GetRoot(tree), L"stra\u042Fe.shp"), nullptr);
  EXPECT_TRUE(d.prompter.asked.empty());
  // Both are remembered, the last first.
  const std::vector<std::string> recent = settings.recentProjects();
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_NE(recent[0].find("other.apr"), std::string::npos);
}

// A control's place in the window's client area, in pixels.
RECT placeOf(HWND window, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int pixelsAt(int twips, UINT dpi) { return static_cast<int>(std::lround(twips * static_cast<double>(dpi) / 1440.0)); }

// The controls stand at their design places at the window's DPI; a wider window gives the
// tree and the path frame half of the new width each; a move to a monitor of another DPI
// shows the same design at that DPI.
TEST_F(MainWindowTest, TheControlsFollowTheLayoutAtTheWindowsDpi) {
  Dialogs d;
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  const HWND w = window.hwnd();
  const UINT dpi = window.dpi();
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, pixelsAt(presentation::kClientWidth, dpi));
  const RECT tree = placeOf(w, window.control("TreeView1"));
  EXPECT_EQ(tree.left, pixelsAt(240, dpi));
  EXPECT_EQ(tree.right - tree.left, pixelsAt(240 + 4572, dpi) - pixelsAt(240, dpi));
  const RECT replace = placeOf(w, window.control("CmdChangePath"));
  EXPECT_EQ(replace.left, pixelsAt(5160 + 120, dpi));
  EXPECT_EQ(replace.top, pixelsAt(360 + 3720, dpi));

  // 200 pixels wider and 100 taller.
  const RECT exit = placeOf(w, window.control("CmdExit"));
  RECT frame{};
  GetWindowRect(w, &frame);
  SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 100, SWP_NOMOVE | SWP_NOZORDER);
  const RECT wideTree = placeOf(w, window.control("TreeView1"));
  EXPECT_NEAR((wideTree.right - wideTree.left) - (tree.right - tree.left), 100, 2);
  EXPECT_NEAR(placeOf(w, window.control("CmdExit")).left - exit.left, 200, 2);
  const RECT bottom = placeOf(w, window.control("CmdOpenProj"));
  EXPECT_NEAR(bottom.top - pixelsAt(4680 + 240, dpi), 100, 2);
  // Smaller than the first size it never gets.
  SetWindowPos(w, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(w, &client);
  EXPECT_GE(client.right, pixelsAt(presentation::kClientWidth, dpi) - 1);

  // The monitor's DPI becomes 144 (150 %): the same twips at the new scale.
  RECT suggested{0, 0, 0, 0};
  GetWindowRect(w, &suggested);
  suggested.right = suggested.left + (suggested.right - suggested.left) * 3 / 2;
  suggested.bottom = suggested.top + (suggested.bottom - suggested.top) * 3 / 2;
  SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window.dpi(), 144u);
  const RECT scaled = placeOf(w, window.control("CmdChangePath"));
  EXPECT_NEAR(scaled.right - scaled.left, pixelsAt(972, 144), 2);
  EXPECT_NEAR(scaled.bottom - scaled.top, pixelsAt(372, 144), 2);
}

// A key with Ctrl (and Shift) held, as the program's message loop hands it to the window.
bool pressWithControl(MainWindow& window, HWND focus, WPARAM vk, bool shift = false) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  MSG msg{focus, WM_KEYDOWN, vk, 1, 0, {}};
  const bool taken = window.preTranslate(msg);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  pump();
  return taken;
}

// Ctrl+Z and Ctrl+Y (and Ctrl+Shift+Z) undo and redo a replacement through the actions'
// shortcuts, from whichever control has the keyboard.
TEST_F(MainWindowTest, TheShortcutsUndoAndRedoAReplacement) {
  Dialogs d;
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  window.load(project.wstring());
  const HWND tree = window.control("TreeView1");
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(findItem(tree, TreeView_GetRoot(tree), L"data/")));
  const std::wstring newPath = L"E:\\elsewhere\\";
  SendMessageW(window.control("TxtNewPath"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newPath.c_str()));
  SendMessageW(window.control("CmdChangePath"), BM_CLICK, 0, 0);
  ASSERT_EQ(findItem(tree, TreeView_GetRoot(tree), L"data/"), nullptr);
  ASSERT_TRUE(window.workspace().modified());

  EXPECT_TRUE(pressWithControl(window, window.control("TxtOldPath"), 'Z'));
  EXPECT_NE(findItem(tree, TreeView_GetRoot(tree), L"data/"), nullptr);
  EXPECT_FALSE(window.workspace().modified());
  EXPECT_EQ(textOf(window.hwnd()), L"sample.apr — " + win::wide("Смена пути в проекте"));
  EXPECT_TRUE(pressWithControl(window, tree, 'Y'));
  EXPECT_EQ(findItem(tree, TreeView_GetRoot(tree), L"data/"), nullptr);
  EXPECT_TRUE(pressWithControl(window, tree, 'Z'));
  EXPECT_TRUE(pressWithControl(window, tree, 'Z', true));
  EXPECT_EQ(findItem(tree, TreeView_GetRoot(tree), L"data/"), nullptr);
  EXPECT_TRUE(d.prompter.asked.empty());
}

// What Explorer hands over when files are dropped onto the window.
HDROP droppedFiles(const std::vector<std::wstring>& files) {
  std::wstring list;
  for (const std::wstring& f : files) list += f + L'\0';
  list += L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// One .apr dropped onto the window opens; several files, or another kind, open nothing; a
// project that is not there is said, and the open one stays.
TEST_F(MainWindowTest, ADroppedProjectOpensAndOtherDropsOpenNothing) {
  const std::filesystem::path second = dir.path() / "second.apr";
  writeAll(second, test::projectWithPaths({"x/y.shp"}));
  writeAll(dir.path() / "notes.txt", "text");
  Dialogs d;
  presentation::MemorySettingsStore store;
  presentation::Settings settings(store);
  MainWindow window(win::Injected{&d.prompter, &d.dialog, &d.chooser, &settings});
  window.setQuitOnDestroy(false);
  window.load(project.wstring());
  const std::wstring sampleTitle = L"sample.apr — " + win::wide("Смена пути в проекте");
  ASSERT_EQ(textOf(window.hwnd()), sampleTitle);

  SendMessageW(window.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(droppedFiles({second.wstring(), project.wstring()})), 0);
  EXPECT_EQ(textOf(window.hwnd()), sampleTitle);
  SendMessageW(window.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(droppedFiles({(dir.path() / "notes.txt").wstring()})), 0);
  EXPECT_EQ(textOf(window.hwnd()), sampleTitle);
  EXPECT_TRUE(d.prompter.asked.empty());

  SendMessageW(window.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(droppedFiles({(dir.path() / "gone.apr").wstring()})), 0);
  ASSERT_EQ(d.prompter.asked.size(), 1u);
  EXPECT_EQ(d.prompter.asked[0].id, MessageId::OpenFileNotFound);
  EXPECT_EQ(textOf(window.hwnd()), sampleTitle);

  SendMessageW(window.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(droppedFiles({second.wstring()})), 0);
  EXPECT_EQ(textOf(window.hwnd()), L"second.apr — " + win::wide("Смена пути в проекте"));
  const HWND tree = window.control("TreeView1");
  EXPECT_NE(findItem(tree, TreeView_GetRoot(tree), L"y.shp"), nullptr);
}

}  // namespace
}  // namespace tamrel
