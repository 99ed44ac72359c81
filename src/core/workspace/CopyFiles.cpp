// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a data file, or its whole family of companion files (stem.*), to the new place
// under the new stem, creating the missing directories when the user agrees.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <algorithm>
#include <cstdint>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// Both go through DirName, whose overflow failure a path longer than a 16-bit position can
// reach still raises here.

// The file name part without its last "." and what follows; the whole part without a dot.
std::string stemOf(std::string_view path) {
  const std::string dir = DirName(path);
  return std::string(stemBeforeLastDot(dir.size() == path.size() ? std::string_view() : path.substr(dir.size())));
}

// The directory with its closing separator; "\" for a name alone, without a directory.
std::string directoryOf(std::string_view path) {
  const std::string dir = DirName(path);
  return withClosingBackslash(dir.size() == path.size() ? std::string_view() : std::string_view(dir));
}

enum class Outcome { Done, Ignored, Aborted };

}  // namespace

void Workspace::CopyFiles(std::string OldFullPath, std::string NewFullPath, bool CopyFileFamily,
                          const CopyOptions& options) {
  // Without copying nothing happens; checked first, since the whole-project replacement calls
  // this once for every base name of the project.
  if (!options.copy) return;
  FileSystem& fs = m_platform.fileSystem;
  const MessageId title = MessageId::TitleCopyFiles;
  // A call outside a replacement settles its questions alone.
  std::optional<CopySession> own;
  if (!m_copySession) own.emplace();
  CopySession& session = m_copySession ? *m_copySession : *own;
  const bool quiet = session.aborted;  // after Abort the rest is only counted

  // One step under the failure rule: Retry runs it again, Ignore skips it, Abort ends the
  // copying of the whole replacement.
  auto step = [&](const std::function<void()>& body) {
    for (;;) {
      try {
        body();
        return Outcome::Done;
      } catch (const Failure& f) {
        if (quiet) return Outcome::Aborted;
        const Message text =
            Message(MessageId::CopyFailed, MessageId::TitleError).text(OldFullPath).text(NewFullPath).number(f.number).failure(f);
        switch (ask(text, Buttons::AbortRetryIgnore, Icon::Stop)) {
          case Answer::Retry: continue;
          case Answer::Ignore: return Outcome::Ignored;
          default: session.aborted = true; return Outcome::Aborted;
        }
      }
    }
  };

  OldFullPath = lookupPath(OldFullPath).path;

  bool found = false;
  // A directory's family (dir\stem.*) whose listing fails is a failure, not an absence.
  Outcome o = step([&] { found = !fs.findAll(OldFullPath).empty(); });
  if (o == Outcome::Ignored && !quiet) ++lastReport.notCopiedFiles;
  if (o == Outcome::Aborted) {
    if (!quiet) ++lastReport.notCopiedFiles;
    return;
  }
  if (!found) return;

  NewFullPath = lookupPath(NewFullPath).path;
  const std::string oldDir = directoryOf(OldFullPath);
  const std::string oldStem = stemOf(OldFullPath);
  std::string newDir = directoryOf(NewFullPath);
  const std::string newStem = stemOf(NewFullPath);

  // The files to copy, each with its target: the family, or the one file. A member's target
  // is the new stem followed by everything after the old stem, lower-cased, so that
  // roads.shp.xml becomes streets.shp.xml and zones.old.dbf never lands on zones.dbf. A
  // target that this replacement has already copied (roads.shp.xml belongs to the families
  // of roads and of roads.shp) is left out.
  struct Member {
    std::string source, target, key;
  };
  std::vector<Member> members;
  auto keyOf = [&](std::string_view path) { return codePage().upper(slashes(path)); };
  auto add = [&](std::string source, std::string target) {
    std::string key = keyOf(target);
    if (session.copiedTargets.count(key)) return;
    members.push_back({std::move(source), std::move(target), std::move(key)});
  };
  if (!CopyFileFamily) {
    add(OldFullPath, NewFullPath);
  } else {
    // A listing that fails, or that lacks the very file just found, is a copy that failed:
    // copying "the rest" of it would point the project at a directory without its files.
    std::vector<std::string> family;
    const std::string ownName = OldFullPath.substr(DirName(OldFullPath).size());
    o = step([&] {
      family = fs.findAll(oldDir + oldStem + ".*");
      // A name without a dot after its stem, a hidden one or a pattern is no member of its
      // own family.
      const bool member = ownName.size() > oldStem.size() && ownName[0] != '.' &&
                          ownName.find_first_of("*?") == std::string::npos;
      if (member && std::none_of(family.begin(), family.end(),
                       [&](const std::string& name) { return equalsIgnoreCase(name, ownName, codePage()); }))
        throw Failure(failure::kIoError, Message(MessageId::FailListingIncomplete).text(OldFullPath), "FileSystem");
    });
    if (o != Outcome::Done) {
      if (!quiet) ++lastReport.notCopiedFiles;
      return;
    }
    for (const std::string& name : family) {
      // Only names of the form stem + "." + anything: a file named the stem alone would get a
      // target name ending in a lone dot.
      if (name.size() <= oldStem.size() || name[oldStem.size()] != '.' ||
          !equalsIgnoreCase(std::string_view(name).substr(0, oldStem.size()), oldStem, codePage()))
        continue;
      add(oldDir + name, newDir + newStem + codePage().lower(std::string_view(name).substr(oldStem.size())));
    }
  }
  // A member that would be copied onto itself has nothing to be copied for: it is reported
  // (the copy is refused) but not counted as left behind.
  auto leftBehind = [&](const Member& m) {
    bool same = false;
    try {
      same = fs.sameFile(m.source, m.target);
    } catch (const Failure&) {
      // Unknown: counted as left behind, the safe side for a caller that refuses to save.
    }
    if (!same) ++lastReport.notCopiedFiles;
  };
  auto notCopied = [&](std::size_t from) {
    for (std::size_t i = from; i < members.size(); ++i) leftBehind(members[i]);
  };
  if (quiet) {
    notCopied(0);
    return;
  }

  bool dirExists = false;
  o = step([&] { dirExists = fs.directoryExists(newDir); });
  if (o == Outcome::Aborted) return notCopied(0);
  if (o == Outcome::Ignored) dirExists = false;
  if (!dirExists) {
    // Asked once per replacement: the answer holds for every later directory of the command.
    if (!session.createDirectories) {
      const Answer a = ask(Message(MessageId::CreateDirectoryQuestion, title).text(newDir), Buttons::YesNo, Icon::Exclamation);
      session.createDirectories = a == Answer::Yes;
      if (!*session.createDirectories)
        ask(Message(MessageId::CopyCancelled, title), Buttons::Ok, Icon::Exclamation);
    }
    if (!*session.createDirectories) return notCopied(0);
    // The directories are made with "/" separators, the only ones the system knows.
    newDir = slashes(newDir);
    for (std::size_t sep = newDir.find('/'); sep != std::string::npos; sep = newDir.find('/', sep + 1)) {
      const std::string prefix = newDir.substr(0, sep + 1);
      bool exists = false;
      o = step([&] { exists = fs.directoryExists(prefix); });
      if (o == Outcome::Aborted) return notCopied(0);
      if (exists && o == Outcome::Done) continue;
      if (step([&] { fs.createDirectory(prefix); }) == Outcome::Aborted) return notCopied(0);
    }
  }

  // The family's files and bytes go to the progress bar as they are copied; a cancel asked
  // for there stops the copying before the next file, as Abort does, and what is copied stays.
  Progress& progress = m_platform.progress;
  if (!session.progressShown) {
    session.progressShown = true;
    if (own) own->endsProgress = true;
  }
  struct EndOwnProgress {
    std::optional<CopySession>& own;
    Progress& progress;
    FileSystem& fs;
    ~EndOwnProgress() {
      fs.setCopyListener({});
      if (own && own->endsProgress) progress.finishCopy();
    }
  } endOwnProgress{own, progress, fs};
  std::vector<std::int64_t> lengths(members.size(), 0);
  std::int64_t familyBytes = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    try {
      lengths[i] = fs.fileLength(members[i].source);
    } catch (const Failure&) {
      // Unknown: the copy itself says what is wrong with the file.
    }
    familyBytes += lengths[i];
  }
  progress.startCopy(static_cast<int>(members.size()), familyBytes);
  std::int64_t bytesBefore = 0;  // of the members before the one being copied
  int filesDone = 0;
  std::size_t current = 0;
  fs.setCopyListener([&](std::int64_t inFile) { progress.copied(filesDone, bytesBefore + std::min(inFile, lengths[current])); });
  auto cancelled = [&] {
    if (!progress.cancelRequested()) return false;
    session.aborted = true;
    return true;
  };

  // FileSystem::copyFile refuses a copy onto its own source, however the two paths are
  // spelled (it compares the resolved files), so a file is never copied onto itself.
  const bool overwrite = options.overwrite;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    current = i;
    if (i > 0) {
      bytesBefore += lengths[i - 1];
      progress.copied(filesDone, bytesBefore);
    }
    if (cancelled()) return notCopied(i);
    // Two members whose names differ only in case would share a target: the first one wins.
    if (session.copiedTargets.count(m.key)) {
      leftBehind(m);
      continue;
    }
    // A family member is not copied over the very name the copy writes: a file that differs
    // from it only in case is another file and stays, unless it is the source itself.
    bool exists = false;
    if (CopyFileFamily && !overwrite) {
      o = step([&] { exists = !fs.copyFileIfAbsent(m.source, m.target); });
    } else {
      o = step([&] { fs.copyFile(m.source, m.target, overwrite); });
    }
    if (o == Outcome::Done && exists) {
      ask(Message(MessageId::CopyTargetExists, MessageId::TitleCopyError).text(m.target), Buttons::Ok, Icon::Exclamation);
      leftBehind(m);
      continue;
    }
    if (o == Outcome::Aborted) return notCopied(i);
    if (o == Outcome::Done) {
      ++lastReport.copiedFiles;
      ++filesDone;
      session.copiedTargets.insert(m.key);
    } else {
      leftBehind(m);
    }
  }
  progress.copied(filesDone, familyBytes);
  // A cancel during the family's last file holds for the families after it.
  cancelled();
}

}  // namespace tamrel
