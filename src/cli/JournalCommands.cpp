// tamrel-cli journal and tamrel-cli undo: the runs the journal holds, and the taking back of
// one of them. An undo puts back each project whose bytes are still exactly what the run
// wrote, through the ordinary save (lock, check, ".old" backup); a project changed since is
// said and left. It is itself a run of the journal, so it can be taken back in its turn.
#include <filesystem>

#include "CliPlatform.h"
#include "Runner.h"
#include "project/ProjectState.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

using journal::Digest;

// Lists the recorded runs, or picks one and reverses its effect on the disk. An undo first
// restores the run's surroundings (code page, working directory, drives), because the recorded
// paths are only meaningful under them, and then hands its project records to undoProject through
// runProjects. Digests decide the outcome: a file is touched only if it still matches what the run
// left. What is reversed goes into the current RunJournal, which makes the undo a run of its own.
// Copies come last and only on request, and the results are summed into the exit status.
std::optional<std::vector<journal::Run>> readRuns(const std::string& command, journal::Journal*& journal) {
  try {
    // Static, so the pointer handed back through `journal` stays valid after the return; runUndo
    // still reads stored bytes through it while projects are being restored.
    static journal::Journal user(journal::Journal::defaultFolder());
    journal = &user;
    return user.runs();
  } catch (const std::exception& e) {
    printError("tamrel-cli " + command + ": журнал недоступен: " + e.what());
    return std::nullopt;
  }
}

// One project of the run taken back; what it left on stderr is its own. `name` in UTF-8.
Outcome undoProject(const journal::Journal& store, const journal::Run& run, const journal::ProjectRecord& p,
                    const std::string& name, bool dry, std::string& state) {
  const std::string consequence = "Проект не восстановлен.";
  // Set before any check, so every early failure below leaves this text for the summary; only a
  // success or alreadyBack replaces it.
  state = dry ? "не был бы восстановлен" : "не восстановлен";
  auto changedSince = [&] {
    printError("tamrel-cli undo: " + name + ": изменён после запуска " + run.id + "; оставлен как есть");
    return Outcome::Failed;
  };
  // Counts as Done, so repeating an undo that was cut short reports success for the projects it
  // had already finished.
  auto alreadyBack = [&] {
    state = "уже как до запуска";
    return Outcome::Done;
  };
  // The bytes to put back: kept in the journal, or the ".old" when it still holds them.
  auto earlierBytes = [&](FileSystem& fs) -> std::optional<std::string> {
    if (auto kept = store.storedBytes(run.id, *p.before)) return kept;
    try {
      if (!p.backup.empty() && fs.fileExists(p.backup)) {
        std::string old = fs.readFile(p.backup);
        // The backup is accepted only if its digest equals the earlier one, since a later save may
        // have replaced the ".old". A mismatch or an unreadable backup ends in the message below.
        if (Digest::of(old) == *p.before) return old;
      }
    } catch (const Failure&) {
    }
    printError("tamrel-cli undo: " + name + ": прежних байтов нет ни в журнале, ни в " +
               projectCodePage().toUtf8(p.backup) + "; оставлен как есть");
    return std::nullopt;
  };
  RunJournal& undoRun = RunJournal::current();

  // The two digests tell what the run did: both present means it rewrote the file, only `written`
  // that it created it, only `before` that it removed it. The first case goes through an opened
  // project, the other two work on the plain file.
  if (p.before && p.written) {
    return withOpenProject(name, consequence, false, SqlGrid::Skipped, [&](Workspace& ws, CliPlatform& cli) {
      const Digest now{ws.project.readBytes ? ws.project.readBytes->size() : 0, ws.project.readHash};
      // An undo that was stopped halfway, taken again: what it restored stays.
      if (ws.project.readBytes && now == *p.before) return alreadyBack();
      if (!ws.project.readBytes || now != *p.written) return changedSince();
      auto bytes = earlierBytes(cli.files());
      if (!bytes) return Outcome::Failed;
      const std::shared_ptr<const std::string> current = ws.project.readBytes;
      // The present bytes are kept so that this undo can be undone. If keeping them fails the
      // project is still restored, but the record further down is skipped.
      const bool kept = dry || undoRun.keep(*current);
      ws.restoredText = std::move(*bytes);
      // Must come before the save, which makes its own ".old" under this same name.
      if (!dry) undoRun.preserveBackup(cli.fileSystem, backupPathOf(p.path, ".apr", ws.codePage()));
      ws.save();
      if (ws.lastSave != SaveOutcome::Written) return Outcome::Failed;
      state = dry ? "был бы восстановлен" : "восстановлен";
      // The digests are swapped: what the run wrote is the "before" of the undo, and what it found
      // is now the "written". Undoing the undo therefore takes this same branch in the other
      // direction.
      if (!dry && kept)
        undoRun.add({p.path, *p.written, *p.before, backupPathOf(p.path, ".apr", ws.codePage())});
      return cli.prompter.reported == 0 ? Outcome::Done : Outcome::Warned;
    });
  }
  return guarded(name, consequence, [&] {
    CliPlatform cli;
    FileSystem& fs = cli.files();
    fs.setCodePage(projectCodePage());
    if (!p.before) {
      // The run made this file (-o to a new name): it goes, once its bytes are kept.
      if (!fs.entryExists(p.path)) return alreadyBack();
      if (!fs.fileExists(p.path) || fileDigest(fs, p.path) != *p.written) return changedSince();
      const std::string current = fs.readFile(p.path);
      // Stricter than for a rewritten project: after a deletion the bytes would exist nowhere
      // else, so without a kept copy the file stays.
      if (!dry && !undoRun.keep(current)) return Outcome::Failed;
      const auto lock = fs.lockForSave(p.path);
      // Checked again under the lock, because the file may have changed between the first digest
      // and the lock.
      if (Digest::of(fs.readFile(p.path)) != *p.written) return changedSince();
      fs.deleteFile(p.path);
      state = dry ? "был бы удалён" : "удалён";
      // No "written" digest means the undo left no file. Taking this undo back then finds only
      // `before` set and recreates the file in the last branch.
      if (!dry) undoRun.add({p.path, *p.written, std::nullopt, {}});
      return Outcome::Done;
    }
    // The run removed this file: it comes back where nothing has taken its place.
    if (fs.fileExists(p.path) && fileDigest(fs, p.path) == *p.before) return alreadyBack();
    // Reached only when the exact bytes are not there already, so whatever holds the name now is
    // something else and must not be overwritten.
    if (fs.entryExists(p.path)) return changedSince();
    auto bytes = earlierBytes(fs);
    if (!bytes) return Outcome::Failed;
    fs.writeFileAtomic(p.path, *bytes);
    state = dry ? "был бы восстановлен" : "восстановлен";
    // The mirror of the deletion record: nothing before, the old bytes written, so undoing this
    // undo deletes the file again.
    if (!dry) undoRun.add({p.path, std::nullopt, *p.before, {}});
    return Outcome::Done;
  });
}

// The data files the run copied, deleted where they still hold the bytes copied and their
// source still holds them too (so that no data is left only in the copy). The count of
// copies left.
int removeCopies(const journal::Run& run, bool dry, int& removed) {
  int left = 0;
  CliPlatform cli;
  FileSystem& fs = cli.files();
  fs.setCodePage(projectCodePage());
  const CodePage& cp = projectCodePage();
  for (const journal::CopyRecord& c : run.copies) {
    const std::string name = cp.toUtf8(c.destination);
    const Outcome o = guarded(name, "Копия оставлена.", [&] {
      // A copy already gone is Done, so it counts neither as removed nor as left: of three copies,
      // one deleted, one missing and one edited give 1 removed and 1 left.
      if (!fs.fileExists(c.destination)) {
        printError("tamrel-cli undo: копии " + name + " уже нет");
        return Outcome::Done;
      }
      if (fileDigest(fs, c.destination) != c.digest) {
        printError("tamrel-cli undo: копия " + name + " изменена после запуска; оставлена");
        return Outcome::Warned;
      }
      if (!fs.fileExists(c.source) || fileDigest(fs, c.source) != c.digest) {
        printError("tamrel-cli undo: источника копии " + name + " (" + cp.toUtf8(c.source) +
                   ") нет или он изменён: копия оставлена, она может быть единственной");
        return Outcome::Warned;
      }
      fs.deleteFile(c.destination);
      ++removed;
      if (!dry) RunJournal::current().addRemovedCopy(c);
      return Outcome::Done;
    });
    if (o != Outcome::Done) ++left;
  }
  return left;
}

}  // namespace

int runJournal(const std::vector<std::string>& args) {
  // Listing is not a run worth recording, so the journal is switched off before anything else
  // happens.
  RunJournal::current().disable();
  if (!args.empty()) {
    printError("tamrel-cli journal: лишний аргумент " + args[0]);
    return kExitUsage;
  }
  journal::Journal* store = nullptr;
  const auto runs = readRuns("journal", store);
  if (!runs) return kExitFailed;
  // Runs parallel to `runs`: effect[i] tells whether run i still stands or has been undone.
  const auto effect = journal::inEffect(*runs);
  std::string out;
  for (std::size_t i = 0; i < runs->size(); ++i) {
    const journal::Run& r = (*runs)[i];
    std::string state = effect[i] ? "действует" : "отменён";
    if (!r.undoes.empty()) state += ", отмена запуска " + r.undoes;
    // Five fields separated by tabs: id, time, counts, state and command.
    out += r.id + "\t" + r.time + " UTC\tпроектов " + std::to_string(r.projects.size()) + ", копий " +
           std::to_string(r.copies.size()) + "\t" + state + "\t" + r.command + "\n";
  }
  // Said through printError, so that standard output stays empty for an empty journal.
  if (runs->empty()) printError("tamrel-cli journal: журнал пуст (" + store->folder().string() + ")");
  return writeOut(out) ? kExitDone : kExitFailed;
}

int runUndo(const std::vector<std::string>& args) {
  bool removeCopiesToo = false;
  std::optional<std::string> wanted;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionRead shared = readBatchOption("undo", args, i, true);
    if (shared == OptionRead::Bad) return kExitUsage;
    if (shared == OptionRead::Taken) continue;
    if (args[i] == "--remove-copies") {
      removeCopiesToo = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      printError("tamrel-cli undo: неизвестный ключ " + args[i]);
      return kExitUsage;
    } else if (wanted) {
      printError("tamrel-cli undo: можно отменить только один запуск");
      return kExitUsage;
    } else {
      wanted = args[i];
    }
  }
  journal::Journal* store = nullptr;
  const auto runs = readRuns("undo", store);
  if (!runs) return kExitFailed;
  std::optional<std::size_t> index;
  if (wanted) {
    for (std::size_t i = 0; i < runs->size(); ++i)
      if ((*runs)[i].id == *wanted) index = i;
    if (!index) {
      printError("tamrel-cli undo: в журнале нет запуска " + *wanted + " (tamrel-cli journal покажет все)");
      return kExitFailed;
    }
    // A run can be taken back once; to bring its effect back, the undo itself is the run to name.
    if (!journal::inEffect(*runs)[*index]) {
      printError("tamrel-cli undo: запуск " + *wanted + " уже отменён");
      return kExitFailed;
    }
  } else {
    index = journal::lastUndoable(*runs);
    if (!index) {
      printError("tamrel-cli undo: в журнале нет запуска, который можно отменить");
      return kExitFailed;
    }
  }
  // A reference into `runs`, which has to outlive the project and copy work below.
  const journal::Run& run = (*runs)[*index];
  const CodePage* codePage = CodePage::byNumber(run.codePage);
  if (!codePage) {
    printError("tamrel-cli undo: запуск " + run.id + " записан в неизвестной кодовой странице");
    return kExitFailed;
  }
  // Must precede the name conversion and any file access, as the recorded paths are bytes in the
  // run's code page, not necessarily the current one.
  setProjectCodePage(*codePage);
  // The run's relative paths start where it ran.
  if (!run.cwd.empty()) {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::path(std::u8string(run.cwd.begin(), run.cwd.end())), ec);
    if (ec) {
      printError("tamrel-cli undo: нет каталога, в котором шёл запуск " + run.id + ": " + run.cwd);
      return kExitFailed;
    }
  }
  // Drives given on this command line win; the recorded ones only fill the gap.
  if (batchOptions().drives.empty()) batchOptions().drives = run.drives;
  const bool dry = batchOptions().dryRun;
  // Ties this undo to its target; runJournal prints the link as "отмена запуска".
  RunJournal::current().setUndoes(run.id);
  printError("tamrel-cli undo: " + std::string(dry ? "проверка отмены" : "отмена") + " запуска " + run.id + " (" +
             run.time + " UTC): " + run.command);
  if (!run.removedCopies.empty())
    printError("tamrel-cli undo: удалённые тем запуском копии не возвращаются: их источники на месте");

  // Both are filled or sized before the projects start, so each call writes only its own states[i]
  // and no vector grows meanwhile.
  std::vector<std::string> names, states(run.projects.size());
  for (const auto& p : run.projects) names.push_back(codePage->toUtf8(p.path));
  const auto results = runProjects(run.projects.size(), [&](std::size_t i) {
    return undoProject(*store, run, run.projects[i], names[i], dry, states[i]);
  });
  ExitStatus status;
  int restored = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    status.add(results[i].outcome);
    // Everything but Failed counts as restored, including warnings and projects already back:
    // Done, Warned and Failed give 2 restored and 1 not.
    if (results[i].outcome != Outcome::Failed) ++restored;
    printError("tamrel-cli undo: итог: " + names[i] + ": " + states[i]);
  }
  std::string copies;
  if (removeCopiesToo) {
    int removed = 0;
    const int left = removeCopies(run, dry, removed);
    // A copy left behind only adds a warning, whatever its own reason was.
    if (left) status.add(Outcome::Warned);
    copies = std::string("; копий ") + (dry ? "было бы удалено " : "удалено ") + std::to_string(removed) +
             ", оставлено " + std::to_string(left);
  } else if (!run.copies.empty()) {
    copies = "; скопированные файлы (" + std::to_string(run.copies.size()) + ") оставлены, --remove-copies удалит их";
  }
  printError("tamrel-cli undo: итог: проектов " + std::to_string(results.size()) + ": " +
             (dry ? "были бы восстановлены " : "восстановлено ") + std::to_string(restored) + ", " +
             (dry ? "не были бы восстановлены " : "не восстановлено ") + std::to_string(results.size() - restored) +
             copies);
  return status.code();
}

}  // namespace tamrel::cli
