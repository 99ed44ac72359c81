// SPDX-License-Identifier: GPL-3.0-or-later
// The document: the project state, the path table, the tree, the SQL grid and the history,
// with every command of the program as a method that takes what it needs as a request.
// The window's model drives one Workspace from its boxes, the command line drives another,
// and the tests drive it directly.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/DirectoryChooser.h"
#include "platform/FileDialog.h"
#include "platform/FileSystem.h"
#include "platform/Progress.h"
#include "platform/Prompter.h"
#include "project/Changes.h"
#include "project/PathLookup.h"
#include "project/PathTable.h"
#include "project/ProjectState.h"
#include "replace/ReplaceRequest.h"
#include "sql/Grid.h"
#include "sql/SqlReplaceRequest.h"
#include "text/CodePages.h"
#include "tree/Tree.h"
#include "workspace/History.h"

namespace tamrel {

struct DirectoryEntries;

struct Platform {
  Prompter& prompter;
  FileDialog& fileDialog;
  DirectoryChooser& directoryChooser;
  FileSystem& fileSystem;
  Progress& progress;
};

// What the last replacement or SQL replacement did, so that the
// front ends can report it: the command line refuses to save a replacement that changed
// nothing or whose requested copying did not complete.
struct CommandReport {
  int changedEntries = 0;  // table entries whose path text changed
  int replacedCells = 0;   // grid cells whose text changed
  int copiedFiles = 0;     // files CopyFiles copied
  int notCopiedFiles = 0;  // files CopyFiles was to copy and did not (declined, failed, kept)
  int missingAtNewPlace = 0;  // changed entries whose file the rebuilt tree marks missing
};

// How the last Save or Save As ended, for the front ends that must tell a written project
// from one that was refused or needed no writing.
enum class SaveOutcome { NotSaved, Written, Unchanged };

// What the copying of one replacement has settled: the answer to "Создать?", which holds
// for the rest of the command, whether the user aborted it, and the targets it copied.
// (A namespace-level type: a nested one with member initialisers cannot be made by the
// enclosing class's own members before that class is complete, which clang enforces.)
// An entry that a replacement visited without changing its text: marked changed (and its
// backslashes turned, unless the replacement failed on it) only when the command changes
// some other entry's text.
struct VisitedEntry {
  std::size_t place = 0;
  bool turnSlashes = false;
};

struct CopySession {
  std::optional<bool> createDirectories;
  bool aborted = false;  // by Abort in a failure box, or by a cancel in the progress
  std::set<std::string> copiedTargets;  // upper-cased, slashes
  bool progressShown = false;  // a copy has begun: the progress is told when the session ends
  bool endsProgress = false;   // this session is one CopyFiles call's own
};

class Workspace {
 public:
  explicit Workspace(Platform platform) : m_platform(platform) { m_platform.fileSystem.setCodePage(*m_codePage); }

  Platform& platform() { return m_platform; }

  // The code page of the project's bytes: what decodes, upper-cases, orders and names its
  // texts. Windows-1251 unless it is told otherwise before a project is opened.
  const CodePage& codePage() const { return *m_codePage; }
  // The file system follows, so that names on disk are read and written in it.
  void setCodePage(const CodePage& codePage) {
    m_codePage = &codePage;
    m_platform.fileSystem.setCodePage(codePage);
  }

  // A box of the prompter, its project texts read in the workspace's code page.
  Answer ask(Message message, Buttons buttons, Icon icon) {
    return m_platform.prompter.ask(message.in(codePage()), buttons, icon);
  }

  ProjectState project;
  PathTable paths;
  Tree tree;
  Grid grid;
  CommandReport lastReport;
  History history;
  // The values of ArcView's path variables ($AVEXT, $HOME...) that the user gave.
  PathVariables variables;
  // Where a path of the table is looked for: its variable replaced, a relative one read from
  // the project's directory (every lookup of a data file goes through here).
  LookedUpPath lookupPath(std::string_view path) const {
    return tamrel::lookupPath(path, project.ProjHomeDir, variables, codePage());
  }

  // ---- Opening (Load event and the open button) ----
  // The open sequence: OpenProject, then the path reading, sort, tree and SQL loading.
  // Returns false when OpenProject did (nothing then changes).
  bool openSequence(const std::string& fileArg, bool fromCmdLine);
  // False: the opening leaves the SQL grid empty, for a caller that neither shows nor edits
  // it (a batch replacement of paths). The writer then copies every SQL object as it is,
  // which is what it writes for an object nobody edited anyway.
  bool sqlGridWanted = true;
  // False: no state is kept for undoing (a batch command opens, edits and saves once). The
  // history then holds only the table and grid as opened, which a replacement's report
  // compares with, and is not asked to copy the states that follow.
  bool undoWanted = true;
  // False: a save keeps only the length and hash of the text it wrote, not the text (a batch
  // command saves once); a later save reads the file again and checks it by that hash.
  bool savedTextKept = true;
  bool OpenProject(const std::string& fileArg, bool fromCmdLine);
  void RtfToArray();

  // ---- Tree ----
  // The tree built anew from the table, its root selected.
  void FillTree();

  // ---- Replace ----
  // The replacement that the request describes, with the copying of its files.
  void replace(const ReplaceRequest& request);
  // Directory replacements of several directory nodes in one command: each as replace
  // makes it for that node with its own text as the old path, copying as `copy` says, then
  // one sort and one tree rebuild.
  void changeDirectories(const std::vector<std::pair<int, std::string>>& nodesAndNewPaths, const CopyOptions& copy);
  // New paths for table entries (by index) in one command: each entry marked changed, the
  // files of the changed ones copied as `copy` says (each family once), then one sort and one
  // tree rebuild. A mapping file's rules are made this way.
  void replaceEntryPaths(const std::vector<std::pair<std::size_t, std::string>>& newPaths, const CopyOptions& copy);
  void CopyFiles(std::string OldFullPath, std::string NewFullPath, bool CopyFileFamily, const CopyOptions& options);

  // ---- SQL grid ----
  void FillSQLGrid();
  // A new text for one data cell of columns 2 to 5 (what the in-place editor typed). A cell
  // outside them, or a text with a line break (which would split the query's line), is
  // never written; the break is said in a box.
  void editSqlCell(int row, int col, const std::string& text);
  void sortSQL(int index);
  // Find and replace over the request's block of cells; the sequence numbers never change.
  void replaceSql(const SqlReplaceRequest& request);

  // ---- Saving ----
  void save();    // CmdSave
  void saveAs();  // CmdSaveAs
  SaveOutcome lastSave = SaveOutcome::NotSaved;
  // Bytes that Save writes instead of the writer's text: an undo of a run puts a project's
  // earlier bytes back through the same save (lock, check, backup), not through a write of
  // its own. Nothing for every other save.
  std::optional<std::string> restoredText;
  // The new text of the project read from `input`, or the failure that stopped the writer.
  // It has already been reported in the writer's message box when it throws.
  std::string ArrayToFile(const std::string& inputBytes);
  // The same text handed to put in pieces as the writer makes it, never whole.
  void ArrayToFile(const std::string& inputBytes, const std::function<void(std::string_view)>& put);
  // The text that the last ArrayToFile made has reached the project's file: the grid's
  // memory of the file's SQL objects becomes what that run wrote, so that a row edited back
  // to an earlier text afterwards is written again. The writer also does this by itself when
  // it is given that text as its input.
  void rememberWrittenGrid();
  // What a save would write now into the text the project was read from (or last saved as),
  // made by the same writer with the same memory of the SQL objects, changing nothing and
  // asking nothing; no changes when no project is open.
  ProjectChanges pendingChanges() const;

  // ---- Export ----
  void exportList(int index);  // CmdExport(index)

  // ---- Undo and redo, back to the opened project ----
  // The step undone or redone, nullptr when there is none. The table and the grid come back
  // and the tree is rebuilt; files that a replacement copied stay where they are.
  const HistoryStep* undo();
  const HistoryStep* redo();
  bool canUndo() const { return history.canUndo(); }
  bool canRedo() const { return history.canRedo(); }
  // Whether the table or the grid differ from what the project file holds.
  bool modified() const { return history.modified(); }
  // A save has written the present table and grid.
  void markSaved();

 private:
  // The entries that a request names, replaced, and their files copied; true when it visited
  // any entry. The table is not sorted and the tree not rebuilt.
  // The entries that name a directory themselves are found once per command (directoryEntries
  // is made on first need).
  bool replaceEntries(const ReplaceRequest& request, std::optional<DirectoryEntries>& directoryEntries);
  // The entries that name `directory` itself (with or without its closing separator),
  // replaced as a directory replacement replaces; how many were visited.
  int replaceDirectoryEntries(DirectoryEntries& entries, const std::string& directory, const std::string& oldPath,
                              const std::string& newPath);
  // The same for one directory node's entries.
  bool replaceInDirectory(int node, const std::string& oldPath, const std::string& newPath, const CopyOptions& copy,
                          std::string& buffer);
  // A new path from a mapping or a found directory that would cut its Path: line (a quote or
  // a line break): said, and true.
  bool refusedNewPath(const std::string& newPath);
  // The end of a replacement that changed entries: the sort, the new tree, the history, and
  // the files its copying left behind said once.
  void endReplacement();
  // Marks the entries that the replacement visited and left as they read, when it changed
  // any text; false when it changed none.
  bool markVisited();
  // FillSQLGrid over bytes already read.
  void loadSqlGrid(std::string_view bytes);
  // The history's hooks: the opening starts it, each command that may change the table or
  // the grid records what it left, and the replacement first counts its missing files.
  void resetHistory();
  void recordCommand(CommandKind kind);
  void finishReplacement();
  // A replacement that visited no entry, or was given nothing to search for: the history
  // hears that it ran and changed nothing.
  void recordNothingChanged();
  void restoreFromHistory();

  Platform m_platform;
  const CodePage* m_codePage = &kWindows1251;
  // The handle number that the next opening gives the project: per workspace, so that
  // workspaces in other threads neither share nor race for it.
  int m_nextFileNumber = 0;

  // The SQL texts that the last writer run wrote, and which text they went into.
  struct WrittenGrid {
    std::size_t bytes = 0;
    std::uint64_t hash = 0;
    std::vector<std::array<std::string, 4>> rows;
  };
  std::optional<WrittenGrid> m_writtenGrid;
  // The bytes that the table as opened was read from, which a replacement's report compares
  // with when undoWanted is false (nothing when they could not be read).
  std::shared_ptr<const std::string> m_openedBytes;
  PathsByNumber m_openedPaths;  // views into m_openedBytes, noted by the reading
  bool m_openedWithoutHistory = false;
  // The bytes are the text the last ArrayToFile made: that save reached the file.
  bool isLastWrittenText(std::string_view bytes) const {
    return m_writtenGrid && m_writtenGrid->bytes == bytes.size() && m_writtenGrid->hash == contentHash(bytes);
  }
  std::optional<CopySession> m_copySession;  // while a replacement runs
  std::vector<VisitedEntry> m_visitedUnchanged;  // while a replacement runs
  // Paths inside SQL objects that a save has already said it could not write, by entry number.
  std::map<int, std::string> m_toldUnwritten;
};

}  // namespace tamrel
