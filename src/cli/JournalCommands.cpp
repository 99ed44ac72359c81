// SPDX-License-Identifier: GPL-3.0-or-later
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

std::optional<std::vector<journal::Run>> readRuns(const std::string& command, journal::Journal*& journal) {
  try {
    static journal::Journal user(journal::Journal::defaultFolder());
    journal = &user;
    return user.runs();
  } catch (const std::exception& e) {
    printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliJournalUnavailable).utf8(e.what())));
    return std::nullopt;
  }
}

// One project of the run taken back; what it left on stderr is its own. `name` in UTF-8.
Outcome undoProject(const journal::Journal& store, const journal::Run& run, const journal::ProjectRecord& p,
                    const std::string& name, bool dry, std::string& state) {
  const std::string consequence = said(MessageId::CliNotRestored);
  state = said(dry ? MessageId::CliStateWouldNotBeRestored : MessageId::CliStateNotRestored);
  auto changedSince = [&] {
    printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoChangedSince).utf8(name).utf8(run.id)));
    return Outcome::Failed;
  };
  auto alreadyBack = [&] {
    state = said(MessageId::CliStateAlreadyBack);
    return Outcome::Done;
  };
  // The bytes to put back: kept in the journal, or the ".old" when it still holds them.
  auto earlierBytes = [&](FileSystem& fs) -> std::optional<std::string> {
    if (auto kept = store.storedBytes(run.id, *p.before)) return kept;
    try {
      if (!p.backup.empty() && fs.fileExists(p.backup)) {
        std::string old = fs.readFile(p.backup);
        if (Digest::of(old) == *p.before) return old;
      }
    } catch (const Failure&) {
    }
    printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoNoEarlierBytes).utf8(name).utf8(projectCodePage().toUtf8(p.backup))));
    return std::nullopt;
  };
  RunJournal& undoRun = RunJournal::current();

  if (p.before && p.written) {
    return withOpenProject(name, consequence, false, SqlGrid::Skipped, [&](Workspace& ws, CliPlatform& cli) {
      const Digest now{ws.project.readBytes ? ws.project.readBytes->size() : 0, ws.project.readHash};
      // An undo that was stopped halfway, taken again: what it restored stays.
      if (ws.project.readBytes && now == *p.before) return alreadyBack();
      if (!ws.project.readBytes || now != *p.written) return changedSince();
      auto bytes = earlierBytes(cli.files());
      if (!bytes) return Outcome::Failed;
      const std::shared_ptr<const std::string> current = ws.project.readBytes;
      const bool kept = dry || undoRun.keep(*current);
      ws.restoredText = std::move(*bytes);
      if (!dry) undoRun.preserveBackup(cli.fileSystem, backupPathOf(p.path, ".apr", ws.codePage()));
      ws.save();
      if (ws.lastSave != SaveOutcome::Written) return Outcome::Failed;
      state = said(dry ? MessageId::CliStateWouldBeRestored : MessageId::CliStateRestored);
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
      if (!dry && !undoRun.keep(current)) return Outcome::Failed;
      const auto lock = fs.lockForSave(p.path);
      if (Digest::of(fs.readFile(p.path)) != *p.written) return changedSince();
      fs.deleteFile(p.path);
      state = said(dry ? MessageId::CliStateWouldBeRemoved : MessageId::CliStateRemoved);
      if (!dry) undoRun.add({p.path, *p.written, std::nullopt, {}});
      return Outcome::Done;
    }
    // The run removed this file: it comes back where nothing has taken its place.
    if (fs.fileExists(p.path) && fileDigest(fs, p.path) == *p.before) return alreadyBack();
    if (fs.entryExists(p.path)) return changedSince();
    auto bytes = earlierBytes(fs);
    if (!bytes) return Outcome::Failed;
    fs.writeFileAtomic(p.path, *bytes);
    state = said(dry ? MessageId::CliStateWouldBeRestored : MessageId::CliStateRestored);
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
    const Outcome o = guarded(name, said(MessageId::CliCopyLeft), [&] {
      if (!fs.fileExists(c.destination)) {
        printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoCopyGone).utf8(name)));
        return Outcome::Done;
      }
      if (fileDigest(fs, c.destination) != c.digest) {
        printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoCopyChanged).utf8(name)));
        return Outcome::Warned;
      }
      if (!fs.fileExists(c.source) || fileDigest(fs, c.source) != c.digest) {
        printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoCopySourceGone).utf8(name).utf8(cp.toUtf8(c.source))));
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
  RunJournal::current().disable();
  if (!args.empty()) {
    printError("tamrel-cli journal: " + said(Message(MessageId::CliJournalExtraArgument).utf8(args[0])));
    return kExitUsage;
  }
  journal::Journal* store = nullptr;
  const auto runs = readRuns("journal", store);
  if (!runs) return kExitFailed;
  const auto effect = journal::inEffect(*runs);
  std::string out;
  for (std::size_t i = 0; i < runs->size(); ++i) {
    const journal::Run& r = (*runs)[i];
    std::string state = said(effect[i] ? MessageId::CliRunInEffect : MessageId::CliRunUndone);
    if (!r.undoes.empty()) state += said(Message(MessageId::CliRunUndoes).utf8(r.undoes));
    out += r.id + "\t" + r.time + " UTC\t" +
           said(Message(MessageId::CliRunCounts)
                    .number(static_cast<std::int64_t>(r.projects.size()))
                    .number(static_cast<std::int64_t>(r.copies.size()))) +
           "\t" + state + "\t" + r.command + "\n";
  }
  if (runs->empty()) printError("tamrel-cli journal: " + said(Message(MessageId::CliJournalEmpty).utf8(store->folder().string())));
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
      printError("tamrel-cli undo: " + said(Message(MessageId::CliUnknownOption).utf8(args[i])));
      return kExitUsage;
    } else if (wanted) {
      printError("tamrel-cli undo: " + said(MessageId::CliUndoOneRunOnly));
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
      printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoNoSuchRun).utf8(*wanted)));
      return kExitFailed;
    }
    if (!journal::inEffect(*runs)[*index]) {
      printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoAlreadyUndone).utf8(*wanted)));
      return kExitFailed;
    }
  } else {
    index = journal::lastUndoable(*runs);
    if (!index) {
      printError("tamrel-cli undo: " + said(MessageId::CliUndoNothingToUndo));
      return kExitFailed;
    }
  }
  const journal::Run& run = (*runs)[*index];
  const CodePage* codePage = CodePage::byNumber(run.codePage);
  if (!codePage) {
    printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoUnknownCodePage).utf8(run.id)));
    return kExitFailed;
  }
  setProjectCodePage(*codePage);
  // The run's relative paths start where it ran.
  if (!run.cwd.empty()) {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::path(std::u8string(run.cwd.begin(), run.cwd.end())), ec);
    if (ec) {
      printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoNoDirectory).utf8(run.id).utf8(run.cwd)));
      return kExitFailed;
    }
  }
  if (batchOptions().drives.empty()) batchOptions().drives = run.drives;
  const bool dry = batchOptions().dryRun;
  RunJournal::current().setUndoes(run.id);
  printError("tamrel-cli undo: " +
             said(Message(dry ? MessageId::CliUndoingDry : MessageId::CliUndoing).utf8(run.id).utf8(run.time).utf8(run.command)));
  if (!run.removedCopies.empty())
    printError("tamrel-cli undo: " + said(MessageId::CliUndoRemovedCopiesStay));

  std::vector<std::string> names, states(run.projects.size());
  for (const auto& p : run.projects) names.push_back(codePage->toUtf8(p.path));
  const auto results = runProjects(run.projects.size(), [&](std::size_t i) {
    return undoProject(*store, run, run.projects[i], names[i], dry, states[i]);
  });
  ExitStatus status;
  int restored = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    status.add(results[i].outcome);
    if (results[i].outcome != Outcome::Failed) ++restored;
    printError("tamrel-cli undo: " + said(Message(MessageId::CliUndoSummaryProject).utf8(names[i]).utf8(states[i])));
  }
  std::string copies;
  if (removeCopiesToo) {
    int removed = 0;
    const int left = removeCopies(run, dry, removed);
    if (left) status.add(Outcome::Warned);
    copies = said(Message(dry ? MessageId::CliUndoCopiesWouldBeRemoved : MessageId::CliUndoCopiesRemoved)
                     .number(removed)
                     .number(left));
  } else if (!run.copies.empty()) {
    copies = said(Message(MessageId::CliUndoCopiesStay).number(static_cast<std::int64_t>(run.copies.size())));
  }
  printError("tamrel-cli undo: " + said(Message(dry ? MessageId::CliUndoSummaryDry : MessageId::CliUndoSummary)
                                           .number(static_cast<std::int64_t>(results.size()))
                                           .number(restored)
                                           .number(static_cast<std::int64_t>(results.size()) - restored)
                                           .utf8(copies)));
  return status.code();
}

}  // namespace tamrel::cli
