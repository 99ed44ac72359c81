// SPDX-License-Identifier: GPL-3.0-or-later
// Save and Save As: which file is read, which is written, and the ".old" backups. The new
// text goes, as the writer makes it, into a new file beside the target, which takes the
// target's name in one step once it is complete (the original becoming the backup), so that
// a save stopped at any point leaves the project either old or new, and whole.
#include <functional>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

std::string backupPath(const std::string& path, const CodePage& codePage) { return backupPathOf(path, ".apr", codePage); }

// The reading found that this file must not be written back; said before anything is asked.
bool refused(Workspace& ws, const ProjectState& project, MessageId title) {
  if (!project.saveRefusal) return false;
  ws.ask(Message(MessageId::SaveRefused, title).part(*project.saveRefusal), Buttons::Ok, Icon::Exclamation);
  return true;
}

void reportFailure(Workspace& ws, const Failure& f, MessageId title) {
  ws.ask(Message(MessageId::SaveFailed, title).failure(f).number(f.number).text(f.source), Buttons::Ok,
         Icon::Exclamation);
}

// A save that was done but may not survive a power cut says so.
void reportWarning(Workspace& ws, FileSystem& fs, MessageId title) {
  if (const auto warning = fs.takeWarning())
    ws.ask(Message(MessageId::SaveWarning, title).failure(*warning), Buttons::Ok, Icon::Exclamation);
}

// A save that would write the very bytes the file holds writes nothing: rewriting them
// would only replace the backup, the one copy of the version before, with a copy of this one.
void reportUnchanged(Workspace& ws, MessageId title) {
  ws.ask(Message(MessageId::ProjectUnchanged, title), Buttons::Ok, Icon::None);
}

// The project's bytes as they are on disk now, refused when they are not what the opening
// (or the last save) left there: the edits were made against that text, and writing them
// into another one would put paths and SQL rows into the wrong lines, or throw away what
// someone else saved meanwhile. The content is compared every time: an outside edit may
// keep the length and the time stamp. Called with the project's save lock held, so that
// nobody can replace the file between this look and the rename.
std::shared_ptr<const std::string> currentProjectBytes(FileSystem& fs, const ProjectState& project) {
  const std::string& name = project.ProjFileFullName;
  auto changed = [&] { return Failure(failure::kChangedOnDisk, Message(MessageId::FailChangedOnDisk).text(name)); };
  if (!fs.fileExists(name)) throw changed();
  if (!project.readBytes) {
    auto bytes = std::make_shared<const std::string>(fs.readFile(name));
    // What the last save wrote is known by its length and hash only.
    if (project.savedTextDropped && (bytes->size() != project.readSize || contentHash(*bytes) != project.readHash))
      throw changed();
    // Without the bytes read there is nothing to compare with: the file is what there is.
    return bytes;
  }
  // A file with the hash of the bytes held is looked at a block at a time and not read
  // into a second copy.
  ContentHasher onDisk;
  fs.readPieces(name, [&](std::string_view block) { onDisk.add(block); });
  if (onDisk.finish() != project.readHash) throw changed();
  return project.readBytes;
}

// The new text on its way to the file, as the writer makes it: its length and hash, whether
// it differs from the input, and the whole text where the workspace keeps it.
struct WrittenText {
  WrittenText(std::string_view in, bool kept) : input(in), keep(kept) {}
  std::string_view input;
  bool keep = true;
  std::string text;
  ContentHasher hasher;
  std::uint64_t size = 0;
  bool differs = false;

  void take(std::string_view piece) {
    if (!differs && (size + piece.size() > input.size() || input.compare(size, piece.size(), piece) != 0))
      differs = true;
    hasher.add(piece);
    size += piece.size();
    if (keep) text.append(piece);
  }
  bool unchanged() const { return !differs && size == input.size(); }
};

// The writer stopped the save (it has said why), or found the text the file holds already.
struct WriterStopped {};
struct TextUnchanged {};

// Writes the new text over target through the file system, keeping the backup: the text
// goes to the file as the writer makes it. restored, when given, is the text itself.
void writeOver(Workspace& ws, FileSystem& fs, const std::string& target, const std::string& backup,
               const std::optional<FileIdentity>& original, WrittenText& out, const std::string& input,
               const std::string* restored, bool unchangedStops) {
  fs.replaceKeepingBackup(
      target,
      [&](const std::function<void(std::string_view)>& put) {
        auto take = [&](std::string_view piece) {
          out.take(piece);
          put(piece);
        };
        if (restored) {
          take(*restored);
        } else {
          try {
            ws.ArrayToFile(input, take);
          } catch (const Failure&) {
            throw WriterStopped{};  // reported by the writer
          }
        }
        if (unchangedStops && out.unchanged()) throw TextUnchanged{};
      },
      backup, original);
}

// After a save the file holds the new text: it is what the next save starts from.
void remember(ProjectState& project, WrittenText& written) {
  project.readHash = written.hasher.finish();
  project.readSize = written.size;
  project.savedTextDropped = !written.keep;
  if (written.keep) project.readBytes = std::make_shared<const std::string>(std::move(written.text));
  else project.readBytes.reset();
}

}  // namespace

void Workspace::save() {
  FileSystem& fs = m_platform.fileSystem;
  lastSave = SaveOutcome::NotSaved;
  if (refused(*this, project, MessageId::TitleApp)) return;
  if (ask(Message(MessageId::SaveQuestion), Buttons::YesNo, Icon::None) != Answer::Yes) return;
  fs.newCommand();
  // The file that was read, as the disk spells it: a project opened under another spelling
  // of its name replaces that file and leaves no new twin beside it, since every write
  // takes its name exactly.
  const std::string target = fs.existingName(project.ProjFileFullName);
  try {
    // Refused before the writer runs: a file that may not be replaced needs no new text.
    // Looked at under the lock, as the file is that this save replaces and no other save
    // is halfway through.
    const auto lock = fs.lockForSave(target);
    fs.checkReplaceable(target);
    // The file that is checked, taken before its bytes are: the save replaces only it.
    const auto original = fs.identity(target);
    const auto input = currentProjectBytes(fs, project);
    // The original becomes the backup once the new text lies complete on disk beside it, so
    // that no failure of the writing replaces the old backup. A path without ".apr" is its
    // own backup path: that is refused, and the project is not replaced.
    WrittenText written{*input, savedTextKept};
    try {
      writeOver(*this, fs, target, backupPath(target, codePage()), original, written, *input,
                restoredText ? &*restoredText : nullptr, true);
    } catch (const WriterStopped&) {
      return;  // the project and its backup keep what they hold
    } catch (const TextUnchanged&) {
      reportUnchanged(*this, MessageId::TitleApp);
      lastSave = SaveOutcome::Unchanged;
      markSaved();
      return;
    }
    lastSave = SaveOutcome::Written;
    reportWarning(*this, fs, MessageId::TitleApp);
    remember(project, written);
    markSaved();
  } catch (const Failure& f) {
    reportFailure(*this, f, MessageId::TitleApp);
  }
}

void Workspace::saveAs() {
  FileSystem& fs = m_platform.fileSystem;
  FileDialog& dialog = m_platform.fileDialog;
  const MessageId title = MessageId::TitleSaveAs;
  lastSave = SaveOutcome::NotSaved;
  if (refused(*this, project, title)) return;
  // A dialog whose last use left it no directory would open wherever the program was
  // started: it opens beside the project instead, for this show only.
  const bool noDirectory = dialog.settings.initDir.empty() &&
                           dialog.settings.fileName.find_first_of("/\\") == std::string::npos;
  if (noDirectory) dialog.settings.initDir = project.ProjHomeDir;
  const auto chosen = dialog.showSave();
  if (noDirectory) dialog.settings.initDir.clear();
  if (!chosen) return;
  fs.newCommand();
  // The project's own name is a save over the file that was read, as Save makes it; any
  // other name is written exactly as chosen, beside a file that differs from it in case.
  const std::string target =
      chosen->fileName == project.ProjFileFullName ? fs.existingName(chosen->fileName) : chosen->fileName;
  try {
    // A hidden file is still a file that the user would lose: it is asked about too.
    const bool exists = fs.entryExists(target);
    // The project's own backup is the one copy of its version before: said as such, and
    // kept, rather than refused as a copy of a file onto itself.
    if (exists && !project.ProjFileFullName.empty() &&
        fs.sameFile(target, backupPath(project.ProjFileFullName, codePage())) &&
        !fs.sameFile(target, project.ProjFileFullName)) {
      ask(Message(MessageId::SaveAsOntoBackup, title).text(target), Buttons::Ok, Icon::Exclamation);
      return;
    }
    if (exists) {
      fs.checkReplaceable(target);
      const Answer answer =
          ask(Message(MessageId::OverwriteQuestion, title).text(target), Buttons::YesNo, Icon::Exclamation);
      if (answer != Answer::Yes) return;
    }
    // Over the project itself this is a save, locked and checked as one. Another file is
    // written from the text the program holds, which stays possible when the project has
    // changed or gone on disk meanwhile; an existing one is locked all the same, as every
    // save of it takes that lock, so that no save of it by another is halfway through and
    // the tidying after the write leaves only what no live save is writing.
    const bool own = exists && fs.sameFile(target, project.ProjFileFullName);
    const auto lock = exists ? fs.lockForSave(target) : nullptr;
    const auto original = own ? fs.identity(target) : std::nullopt;
    const auto input = own || !project.readBytes ? currentProjectBytes(fs, project) : project.readBytes;
    WrittenText written{*input, savedTextKept};
    try {
      if (exists) {
        writeOver(*this, fs, target, backupPath(target, codePage()), own ? original : std::nullopt, written, *input,
                  nullptr, own);
      } else {
        // A new file is written from the whole text.
        written.keep = true;
        try {
          ArrayToFile(*input, [&](std::string_view piece) { written.take(piece); });
        } catch (const Failure&) {
          throw WriterStopped{};
        }
        fs.writeFileAtomic(target, written.text);
        if (!savedTextKept) {
          written.keep = false;
          std::string().swap(written.text);
        }
      }
      lastSave = SaveOutcome::Written;
      reportWarning(*this, fs, title);
    } catch (const WriterStopped&) {
      return;  // reported by the writer; nothing was written, so the project stays the old one
    } catch (const TextUnchanged&) {
      reportUnchanged(*this, title);
      lastSave = SaveOutcome::Unchanged;
    }

    project.ProjFileFullName = chosen->fileName;
    project.ProjFileTitle = chosen->fileTitle;
    const std::size_t dirLength = chosen->fileName.size() >= chosen->fileTitle.size()
                                      ? chosen->fileName.size() - chosen->fileTitle.size()
                                      : 0;
    project.ProjHomeDir = chosen->fileName.substr(0, dirLength);
    remember(project, written);
    if (const int root = tree.find(kRootKey); root != 0) {
      tree.node(root).text = project.ProjFileFullName;
      ++tree.revision;
    }
    markSaved();
  } catch (const Failure& f) {
    reportFailure(*this, f, title);
  }
}

}  // namespace tamrel
