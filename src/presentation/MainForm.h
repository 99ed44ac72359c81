// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's model: the boxes and check boxes that the commands read, the selected
// node, and every rule of the window that is not a widget's own: the command protocol (one
// command at a time, the new-path box let go of first, the code-page gate on the boxes'
// texts, the boxes into the command and its results back), the title with its unsaved mark,
// the status line's text, the enable rules, undo and redo, the code page the project is
// read in, the drive mappings and path variables, the drop rule, closing while a copy runs,
// and the actions with their shortcuts as one table.
//
// A window binds to it: it hands the model what the user typed and ticked (UTF-8), calls one
// of its commands, and then asks the revisions what changed since its last refresh, so that
// it needs no signal from the model. The dialogs, message boxes, file system and progress
// come in as the platform's ports.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "find/MoveFinder.h"
#include "text/Messages.h"
#include "workspace/Workspace.h"

namespace tamrel::presentation {

class Settings;

// The state of the boxes and check boxes that the commands read and write: the texts in the
// project's code page, the labels as the catalog's texts.
struct FormControls {
  std::string TxtOldPath, TxtNewPath;
  MessageId Label1_0 = MessageId::LabelOld;
  MessageId Label1_1 = MessageId::LabelNew;
  bool ChkAllNamesEnabled = true;
  bool ChkAllNames = false, ChkAllProj = false, ChkCopyFile = false, ChkOverwrite = false;
  std::string TxtOldSQL, TxtNewSQL;
  // The directory replacements change the extension entries (.avx) of what they cover too.
  bool ReplaceExtensions = false;
};

// The four text boxes and the four check boxes, as a binding names them.
enum class Box { OldPath, NewPath, OldSql, NewSql };
inline constexpr Box kBoxes[] = {Box::OldPath, Box::NewPath, Box::OldSql, Box::NewSql};
enum class Check { AllNames, AllProj, CopyFile, Overwrite };
inline constexpr Check kChecks[] = {Check::AllNames, Check::AllProj, Check::CopyFile, Check::Overwrite};

// The commands a button, a key or a menu gives.
enum class ActionId {
  OpenProject,
  Save,
  SaveAs,
  ExportShort,
  ExportFull,
  Exit,
  About,
  ChangePath,
  ChooseNewPath,
  FindFiles,
  Report,
  ShowChanges,
  LoadSql,
  ReplaceSql,
  SortAscending,
  SortDescending,
  Undo,
  Redo,
};

// A key with its modifiers: a letter 'A' to 'Z' with Ctrl (and Shift).
struct Shortcut {
  char key = 0;  // 0: none
  bool shift = false;
};

// When an action may be given.
enum class EnableRule {
  Always,       // even while a command runs (closing, which then waits for it)
  Idle,         // no command runs
  ProjectOpen,  // no command runs and a project is open
  CanUndo,
  CanRedo,
};

struct ActionInfo {
  ActionId id;
  std::string_view control;         // the control's name in the window; empty for a key alone
  std::optional<MessageId> caption;  // none: a picture, or a caption of its own ("...", "SQL")
  std::optional<MessageId> tip;
  Shortcut shortcuts[2];  // Ctrl plus these keys
  EnableRule enabled;
};

// Every action of the window, in one table that each binding reads.
std::span<const ActionInfo> actions();
const ActionInfo& action(ActionId id);
// The action Ctrl plus this key (with or without Shift) gives; nothing for another key.
std::optional<ActionId> actionForShortcut(char key, bool shift);

// What changed since a binding last looked: each counter grows when its part changes.
struct FormRevisions {
  unsigned long tree = 0;     // the tree's nodes or their expanded state
  unsigned long selection = 0;  // the selected node
  unsigned long grid = 0;     // the SQL grid's cells, columns or selection
  unsigned long texts = 0;    // the four boxes' texts
  unsigned long checks = 0;   // the check boxes, their enabled state and the labels
  unsigned long title = 0;
  unsigned long status = 0;
  unsigned long enables = 0;  // the actions' enabled states
  bool operator==(const FormRevisions&) const = default;
};

// The status line as parts to show one after another (the separators are parts too), a row
// per line, the warning parts marked; the whole sentence for its tooltip. No rows: hidden.
struct StatusSpan {
  std::string text;  // UTF-8
  bool warning = false;
  bool operator==(const StatusSpan&) const = default;
};
struct StatusText {
  std::vector<std::vector<StatusSpan>> rows;
  std::string tip;
  bool empty() const { return rows.empty(); }
};

// The status line after the history's last event, in this language.
StatusText statusText(const History& history, const CommandReport& report, Language language);

// How a command given to the model ended.
struct Outcome {
  enum Kind {
    Ran,      // the command ran (it may still have refused in a box of its own)
    Busy,     // another command runs: nothing happened
    Refused,  // a box's text does not fit the code page: said, nothing ran
  };
  Outcome() = default;
  Outcome(Kind k, std::optional<Box> box = std::nullopt) : kind(k), focus(box) {}
  Kind kind = Ran;
  std::optional<Box> focus;  // the box the user is to mend (Refused)
  bool ran() const { return kind == Ran; }
};

// What "Найти файлы…" starts from: the project's missing directories, its directory as an
// absolute name (slashes) and the code page and drives its search reads the disk with.
struct FindFilesStart {
  std::vector<MissingDirectory> missing;
  std::string projectHome;
  const CodePage* codePage = nullptr;
  std::vector<std::pair<char, std::string>> drives;  // in the project's code page
};

class MainForm {
 public:
  explicit MainForm(Platform platform);

  Workspace& workspace() { return m_ws; }
  const Workspace& workspace() const { return m_ws; }
  const FormControls& controls() const { return m_controls; }
  // The boxes' texts as the commands read them (tests and the binding's own tests).
  FormControls& controls() { return m_controls; }

  // ---- What the binding hands in before a command (UTF-8, as typed) ----
  void setText(Box box, std::string utf8);
  void setChecked(Check check, bool on);
  // The grid's width in twips, which its column arithmetic reads.
  void setGridWidth(int twips) { m_ws.grid.width = twips; }

  // ---- What the binding shows ----
  FormRevisions revisions() const { return m_revisions; }
  std::string text(Box box) const;  // UTF-8
  bool checked(Check check) const;
  bool checkEnabled(Check check) const;
  MessageId label(int index) const { return index == 0 ? m_controls.Label1_0 : m_controls.Label1_1; }
  std::string title() const;  // UTF-8, in the window's language
  StatusText status() const { return m_status; }
  bool enabled(ActionId id) const;
  // Whether the text fits the project's code page (a box's text that does not is refused).
  bool fitsCodePage(std::string_view utf8) const;
  bool busy() const { return m_busy; }
  // The window is to close now: a close was asked for while a command ran, which has ended.
  bool closeWhenDone() const { return m_closeWhenDone && !m_busy; }

  // ---- Commands ----
  // A button, key or menu: the new-path box let go of first, then the action. FindFiles,
  // ShowChanges and Exit are the binding's own dialogs and closing: see below.
  Outcome press(ActionId id);
  // A click on a check box: "Копировать файлы" ticks the others it needs.
  Outcome clickCheck(Check check);
  // The selected node (a click, or a key in the tree).
  Outcome selectNode(int node);
  // The tree's view collapsed or expanded a node (the root stays open).
  void nodeCollapsed(int node);
  void nodeExpanded(int node);
  // The new-path box has the keyboard / has let go of it (a directory path gets its
  // closing separator then).
  void newPathFocused() { m_newPathFocused = true; }
  bool newPathHasFocus() const { return m_newPathFocused; }
  Outcome newPathLeft();
  // The Load event: the command line's project (UTF-8), in the code page chosen for it; an
  // opening that fails leaves the window in the code page it had.
  Outcome load(std::string_view commandLineUtf8);
  // A project named as on the command line: a drop, a recent project.
  Outcome openNamed(std::string_view fileUtf8);
  // The open sequence in the present code page, for a name as the command line gives it.
  Outcome open(std::string_view commandLineUtf8);
  // Any other command through the same protocol (the grid's commands while the grid
  // interaction is bound by the window itself).
  template <typename Command>
  Outcome run(Command&& command) {
    Outcome gate = beginCommand();
    if (!gate.ran()) return gate;
    command(m_ws);
    endCommand();
    return gate;
  }

  // ---- The binding's dialogs ----
  // What "Найти файлы…" searches from; its moves come back through applyMoves.
  FindFilesStart findFilesStart();
  Outcome applyMoves(const std::vector<DirectoryMove>& moves, const std::string& projectHome);
  // The changes a save would write, for "Изменения…".
  ProjectChanges pendingChanges() const { return m_ws.pendingChanges(); }
  // "Отчёт…": the report of those changes in an HTML file the user names in the file dialog.
  Outcome writeReport();
  // The window is asked to close: true when it may close now; while a command runs its
  // copying is cancelled and the window closes when it has ended (closeWhenDone).
  bool requestClose();

  // ---- Drop rule ----
  // The project that a drop of these local files brings: one file named *.apr, or nothing.
  static std::optional<std::string> droppedProject(const std::vector<std::string>& localFilesUtf8);

  // ---- Code page, drives, variables, language ----
  const CodePage& codePage() const { return m_ws.codePage(); }
  // The workspace, its boxes, drives and variables in another code page, the project as it is.
  void switchCodePage(const CodePage& codePage);
  // Reads the open project in another code page: it is opened again in it.
  Outcome setCodePage(const CodePage& codePage);
  // The code page every project of this run opens in ("--codepage"), whatever was chosen for it.
  Outcome setRunCodePage(const CodePage& codePage);
  // The code page a project opens in: the run's, else the one remembered for it, else
  // Windows-1251.
  const CodePage& codePageFor(std::string_view projectUtf8) const;
  // A code page chosen for the open project: remembered for it, and the project read in it.
  Outcome chooseCodePage(const CodePage& codePage);
  // The name a project is remembered by: absolute (from the current directory) and clean.
  std::string rememberedName(std::string_view projectUtf8) const;
  // Drive mappings ("c:=/mnt/c") and path variables ("NAME=DIR"), UTF-8; ill-shaped ones and
  // directories the code page cannot spell are left out. New variables re-mark the tree.
  void setDrives(std::vector<std::string> mappings);
  const std::vector<std::string>& drives() const { return m_drives; }
  void setVariables(std::vector<std::string> mappings);
  const std::vector<std::string>& variables() const { return m_variables; }
  const std::vector<std::pair<char, std::string>>& mountedDrives() const { return m_mounted; }
  void setReplaceExtensions(bool on) { m_controls.ReplaceExtensions = on; }
  bool replaceExtensions() const { return m_controls.ReplaceExtensions; }
  // The shares ("Z:=\\srv\gis") whose other spelling "Заменить" replaces as well.
  void setShares(std::vector<std::string> sharesUtf8) { m_shares = std::move(sharesUtf8); }
  // The remembered settings: the shares read at each press, the code pages chosen for single
  // projects, the recent projects (each opened or saved project put first).
  void setSettings(Settings* settings) { m_settings = settings; }
  void setLanguage(Language language);
  Language language() const { return m_language; }

  // ---- The form's handlers (the commands above call them inside the protocol) ----
  void nodeClick(int index);
  void changePath();
  void chooseNewPath();
  void newPathLostFocus();
  void clickCopyFile();
  void clickAllNames();
  void replaceSQL();
  // The cell's text into the find box (F5) or the replace box (F6).
  void takeCellText(bool intoReplace);

 private:
  Outcome beginCommand();
  void endCommand();
  void runAction(ActionId id);
  // The boxes' texts from their UTF-8 and back.
  bool pullTexts(Outcome& refused);
  void pushTexts();
  void mountDrives();
  void applyVariables();
  void refresh();
  void rememberProject();

  Workspace m_ws;
  FormControls m_controls;
  Language m_language = Language::Russian;
  std::string m_typed[4];  // UTF-8, as the binding last handed them in
  bool m_typedSince[4] = {};  // handed in since the commands last left their texts there
  bool m_busy = false;
  bool m_newPathFocused = false;
  bool m_closeWhenDone = false;
  std::vector<std::string> m_drives, m_variables, m_shares;
  std::vector<std::pair<char, std::string>> m_mounted;
  Settings* m_settings = nullptr;
  const CodePage* m_runCodePage = nullptr;
  std::string m_rememberedProject;  // the project last put first among the recent ones

  // What the revisions were last computed from.
  FormRevisions m_revisions;
  unsigned long m_seenTreeRevision = 0, m_seenGridRevision = 0, m_seenTreeBuilds = 0;
  unsigned long m_seenHistoryEvents = 0;
  int m_seenSelected = -1;
  std::string m_seenTexts[4];
  std::uint32_t m_seenChecks = 0;
  std::string m_seenTitle;
  std::uint32_t m_seenEnables = 0;
  StatusText m_status;
};

}  // namespace tamrel::presentation
