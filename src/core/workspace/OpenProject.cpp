// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a project: choosing and checking the file, then reading its paths, building the
// tree and loading the SQL grid.
#include <algorithm>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/Lines.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {
// Separator between the current directory and a bare file name.
constexpr char kNativeSeparator = '/';

// The directory, with its separator, that a bare name found in the current directory is
// joined to: the current directory itself, so that the project's name stays valid whatever
// the process later does. A current directory whose name the code page cannot write (or
// that can no longer be named at all) would give a name that reaches nothing; the name is
// then kept relative to the current directory, which the program never changes.
std::string homeOfBareName(FileSystem& fs, const std::string& name) {
  try {
    const std::string current = fs.currentDir() + kNativeSeparator;
    if (fs.sameFile(current + name, name)) return current;
  } catch (const Failure&) {
  }
  return std::string(".") + kNativeSeparator;
}
// Whether the directory entry of that name is a pipe, socket or device (neither a file, a
// directory nor a link): what a name that is there but finds no file may be.
bool isNoFile(FileSystem& fs, const std::string& path) {
  const std::string dir = DirName(path);
  const std::string name = dir.size() < path.size() ? path.substr(dir.size()) : path;
  try {
    for (const DirectoryEntry& e : fs.listDirectory(dir.empty() || dir == path ? fs.currentDir() : dir).entries)
      if (e.name == name) return e.kind == EntryKind::Other && !e.symlink;
  } catch (const Failure&) {
    // Unreadable: nothing more can be said than that no project is there.
  }
  return false;
}

}  // namespace

bool Workspace::OpenProject(const std::string& fileArg, bool fromCmdLine) {
  FileSystem& fs = m_platform.fileSystem;
  try {
    if (fromCmdLine && !fileArg.empty()) {
      // A directory search for "sub/" lists the files inside sub, and a bare name's join
      // with the current directory would then name one of them in the wrong place: a name
      // that ends in a separator or names a directory is said to be no project at all.
      const bool endsInSeparator = fileArg.back() == '/' || fileArg.back() == '\\';
      if (endsInSeparator || fs.directoryExists(fileArg)) {
        ask(Message(MessageId::OpenIsDirectory).text(fileArg), Buttons::Ok, Icon::Exclamation);
        return false;
      }
      const auto found = fs.find(fileArg, false);
      if (found.empty()) {
        // A pipe, socket or device under the name is there, only no file: said as such.
        const bool other = fs.entryExists(fileArg) && isNoFile(fs, fileArg);
        ask(Message(other ? MessageId::OpenNotOrdinary : MessageId::OpenFileNotFound).text(fileArg), Buttons::Ok,
            Icon::Exclamation);
        return false;
      }
      const std::string dir = DirName(fileArg);
      if (!dir.empty() && dir != fileArg) {
        project.ProjFileFullName = fileArg;
        project.ProjHomeDir = dir;
      } else {
        const std::string home = homeOfBareName(fs, found.front());
        project.ProjFileFullName = home + found.front();
        project.ProjHomeDir = home;
      }
      project.ProjFileTitle = StrTran(project.ProjHomeDir, fileArg, "", codePage());
      project.fileNumber = ++m_nextFileNumber;
      try {
        fs.checkReadable(project.ProjFileFullName);
      } catch (const Failure& f) {
        // The file is there but cannot be read: the name was typed, so the user hears why.
        ask(Message(MessageId::OpenCannotOpen).text(project.ProjFileFullName).failure(f), Buttons::Ok,
            Icon::Exclamation);
        return false;
      }
    } else {
      FileDialog& dialog = m_platform.fileDialog;
      dialog.settings.setFilter(Message(MessageId::DialogOpenProjectFilter));
      dialog.settings.setTitle(Message(MessageId::DialogOpenProjectTitle));
      const auto chosen = dialog.showOpen();
      if (!chosen) return false;
      project.ProjFileFullName = chosen->fileName;
      project.ProjFileTitle = chosen->fileTitle;
      const std::size_t dirLength =
          chosen->fileName.size() >= chosen->fileTitle.size() ? chosen->fileName.size() - chosen->fileTitle.size() : 0;
      project.ProjHomeDir = chosen->fileName.substr(0, dirLength);
      project.fileNumber = ++m_nextFileNumber;
      fs.checkReadable(project.ProjFileFullName);
    }
    return true;
  } catch (const Failure&) {
    return false;
  }
}

bool Workspace::openSequence(const std::string& fileArg, bool fromCmdLine) {
  m_platform.fileSystem.newCommand();
  if (!OpenProject(fileArg, fromCmdLine)) return false;
  tree.clear();
  RtfToArray();
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  // The SQL objects come from the same bytes as the paths; when the reading failed, the SQL
  // loading tries the file itself and reports its own failure.
  if (!sqlGridWanted) {
    grid.clear();
    grid.loaded.clear();
  } else if (const auto bytes = project.readBytes) {
    loadSqlGrid(*bytes);
  } else {
    FillSQLGrid();
  }
  resetHistory();
  return true;
}

void Workspace::RtfToArray() {
  FileSystem& fs = m_platform.fileSystem;
  Progress& progress = m_platform.progress;
  paths.reset();
  m_openedPaths = PathsByNumber();
  m_toldUnwritten.clear();
  project.readBytes.reset();
  project.savedTextDropped = false;
  project.readSize = 0;
  project.saveRefusal.reset();
  std::shared_ptr<const std::string> read;
  try {
    read = std::make_shared<const std::string>(fs.readFile(project.ProjFileFullName));
    project.readHash = contentHash(*read);
    project.readSize = read->size();
    project.readBytes = read;
  } catch (const Failure& f) {
    ask(Message(MessageId::OpenCannotRead).text(project.ProjFileFullName).failure(f), Buttons::Ok,
        Icon::Exclamation);
    return;
  }
  const std::string& bytes = *read;
  // Without a history a replacement's report compares with the table as read: where each
  // path stands in the bytes is noted (they are kept), instead of a copy of the table.
  m_openedPaths = PathsByNumber(undoWanted ? std::string_view() : std::string_view(bytes));
  if (bytes.find('\0') != std::string::npos) {
    // ArcView writes text only; a NUL byte means some other file was chosen, and writing it
    // back line by line would destroy it.
    project.saveRefusal = Message(MessageId::RefusalNulBytes).text(project.ProjFileFullName);
    ask(*project.saveRefusal, Buttons::Ok, Icon::Exclamation);
  }
  progress.start(static_cast<std::int64_t>(bytes.size()));
  std::int64_t value = 0;
  int count = 0;
  LineReader reader(bytes);
  std::string_view line;
  while (reader.next(line)) {
    value += static_cast<std::int64_t>(line.size());
    progress.set(value);
    if (!isPathLine(line)) continue;
    if (count >= kMaxEntries) {
      ++paths.linesBeyondLimit;
      continue;
    }
    // The quotes stand where they stood before the backslashes turn into slashes, so the
    // path is taken from the line and converted alone; a line whose conversion would fail
    // past 32,767 characters keeps its backslashes.
    const bool convertible = slashesFit(line);
    std::string_view inside;
    PathEntry entry;
    if (quotedText(line, inside)) {
      entry.path.assign(inside);
      if (convertible) toSlashes(entry.path);
    } else {
      inside = line.substr(0, 0);
    }
    if (!undoWanted) m_openedPaths.addRead(inside, convertible);
    entry.number = count;
    if (count == 0) paths.entries.front() = std::move(entry);
    else paths.entries.push_back(std::move(entry));
    ++count;
  }
  progress.finish();
  if (paths.linesBeyondLimit > 0) {
    project.saveRefusal =
        Message(MessageId::RefusalTooManyPathLines).number(kMaxEntries + paths.linesBeyondLimit).number(kMaxEntries);
    ask(*project.saveRefusal, Buttons::Ok, Icon::Exclamation);
  } else if (count > kMax16) {
    // The table holds every line, but the writer numbers the Path: lines it writes with a
    // 16-bit counter, which overflows at the 32,768th: such a project is shown, never saved.
    project.saveRefusal = Message(MessageId::RefusalTooManyToWrite).number(count).number(kMax16);
    ask(*project.saveRefusal, Buttons::Ok, Icon::Exclamation);
  }
}

}  // namespace tamrel
