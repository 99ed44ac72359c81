// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunJournal.h"

#include <filesystem>

#include "CliPlatform.h"
#include "Runner.h"
#include "project/ProjectState.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

// A command-line argument as a shell would take it back.
std::string quoted(const std::string& arg) {
  // An empty argument must not pass as plain: unquoted it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\"'\\$`") == std::string::npos) return arg;
  std::string out = "'";
  // Inside single quotes the shell takes every character literally except the quote itself, so
  // that one is written as close, escaped quote, reopen: it's becomes 'it'\''s'.
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// Size and hash come from the same blocks in one pass, so both halves of the digest describe the
// same bytes.
journal::Digest fileDigest(FileSystem& fs, const std::string& path) {
  ContentHasher hasher;
  std::uint64_t size = 0;
  fs.readPieces(path, [&](std::string_view block) {
    hasher.add(block);
    size += block.size();
  });
  return {size, hasher.finish()};
}

void CopyRecordingFileSystem::remember(const std::string& source, const std::string& destination, bool created) {
  // The copy is made: a failure to read it back costs only the record of it.
  try {
    // The digest is taken from the destination, so it describes what the copy left on disk. It is
    // computed before the list grows, so a failed read adds no half-filled entry.
    m_copies.push_back({{source, destination, fileDigest(*this, destination)}, created});
  } catch (...) {
  }
}

void CopyRecordingFileSystem::copyFile(const std::string& source, const std::string& destination, bool overwrite) {
  // Inside copyFileIfAbsent, which records the copy itself.
  if (m_nested) return NativeFileSystem::copyFile(source, destination, overwrite);
  // This has to be asked before copying, as afterwards the destination exists either way. If the
  // copy throws, nothing is remembered.
  const bool existed = entryExists(destination);
  NativeFileSystem::copyFile(source, destination, overwrite);
  remember(source, destination, !existed);
}

// The base class may carry out this call through the virtual copyFile, which lands in the override
// above. The raised counter makes that inner call pass straight through, so one copy gives one
// record.
bool CopyRecordingFileSystem::copyFileIfAbsent(const std::string& source, const std::string& destination) {
  bool made = false;
  ++m_nested;
  try {
    made = NativeFileSystem::copyFileIfAbsent(source, destination);
  } catch (...) {
    // The counter must come down on this path too: left raised, it would keep every later copyFile
    // out of the records.
    --m_nested;
    throw;
  }
  --m_nested;
  if (!made) return false;
  remember(source, destination, true);
  return true;
}

RunJournal& RunJournal::current() {
  static RunJournal journal;
  return journal;
}

// The arguments {"undo", "a b"} give: tamrel-cli undo 'a b'.
void RunJournal::begin(const std::vector<std::string>& args) {
  m_run.command = "tamrel-cli";
  for (const std::string& a : args) m_run.command += " " + quoted(a);
}

// Takes no lock itself: keep and finish call it with m_mutex held, and that mutex cannot be locked
// twice by one thread. Later calls return the same id, so bytes stored during the run and the
// final entry belong together.
std::string RunJournal::runId() {
  if (m_run.id.empty()) {
    m_run.id = journal::newRunId();
    m_run.time = journal::timeNow();
  }
  return m_run.id;
}

// Locks m_mutex, so it must not be called while the caller holds it. The handlers in keep and
// preserveBackup may call it because their lock_guard lives inside the try block and is released
// before the handler runs. The flag also makes finish turn a successful status into a warning.
void RunJournal::failed(const std::string& why) {
  std::lock_guard lock(m_mutex);
  if (!m_failed) printError("tamrel-cli: " + said(Message(MessageId::CliJournalFailed).utf8(why)));
  m_failed = true;
}

// The lock covers opening the journal and choosing the id. The store pointer stays good after it
// is released, because m_journal is never reset or replaced once set. On false, recordSave leaves
// the project out of the run.
bool RunJournal::keep(std::string_view bytes) {
  journal::Journal* store = nullptr;
  std::string id;
  try {
    std::lock_guard lock(m_mutex);
    // With no journal there is nothing to keep, which counts as success.
    if (m_disabled) return true;
    if (!m_journal) m_journal.emplace(journal::Journal::defaultFolder());
    store = &*m_journal;
    id = runId();
  } catch (const std::exception& e) {
    failed(e.what());
    return false;
  }
  // The workers write their projects' bytes at once, each into a file of its own.
  try {
    store->storeBytes(id, bytes);
    return true;
  } catch (const std::exception& e) {
    failed(e.what());
    return false;
  }
}

// Projects are listed in the order their saves end, which with several workers need not be the
// order of the arguments.
void RunJournal::add(journal::ProjectRecord project) {
  std::lock_guard lock(m_mutex);
  if (!m_disabled) m_run.projects.push_back(std::move(project));
}

void RunJournal::addCopies(const std::vector<journal::CopyRecord>& copies) {
  std::lock_guard lock(m_mutex);
  if (!m_disabled) m_run.copies.insert(m_run.copies.end(), copies.begin(), copies.end());
}

namespace {

// A backup's name as one key for every run: absolute from the run's directory, in UTF-8.
std::string backupKey(const std::string& cwd, const std::string& utf8Path) {
  // Going through u8string makes the path read these bytes as UTF-8 whatever the platform's narrow
  // encoding is.
  const std::filesystem::path dir(std::u8string(cwd.begin(), cwd.end()));
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  // An absolute path replaces dir when joined; a relative one is resolved against it: /w/a with
  // ../b/x gives /w/b/x. The work is on text alone, so the file need not exist and links are not
  // followed.
  const std::u8string key = (dir / path).lexically_normal().generic_u8string();
  return std::string(key.begin(), key.end());
}

}  // namespace

// Must run before the save replaces the backup. The lookup of runs that depend on it is done under
// the lock, the reading and storing of the file after it is released.
void RunJournal::preserveBackup(FileSystem& fs, const std::string& backup) {
  std::vector<std::pair<std::string, journal::Digest>> held;
  journal::Journal* store = nullptr;
  try {
    std::lock_guard lock(m_mutex);
    if (m_disabled) return;
    if (!m_journal) m_journal.emplace(journal::Journal::defaultFolder());
    store = &*m_journal;
    // The index of earlier runs is built at the first call and reused by the later ones.
    if (!m_backups) {
      m_backups.emplace();
      const auto runs = m_journal->runs();
      const auto effect = journal::inEffect(runs);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!effect[i]) continue;
        const CodePage* cp = CodePage::byNumber(runs[i].codePage);
        // A project depends on its backup when it had earlier bytes, names a backup and the
        // journal does not hold those bytes yet. A run whose code page is not found adds nothing,
        // since its names cannot be turned into keys.
        for (const journal::ProjectRecord& p : runs[i].projects)
          if (cp && p.before && !p.backup.empty() && !m_journal->hasBytes(runs[i].id, *p.before))
            m_backups->emplace(backupKey(runs[i].cwd, cp->toUtf8(p.backup)), std::pair{runs[i].id, *p.before});
      }
    }
    const std::u8string cwd = std::filesystem::current_path().u8string();
    // Several runs can name the same backup path, so a whole range may match. The matches are
    // copied out for use without the lock.
    const auto [from, to] = m_backups->equal_range(backupKey(std::string(cwd.begin(), cwd.end()), projectCodePage().toUtf8(backup)));
    for (auto it = from; it != to; ++it) held.push_back(it->second);
  } catch (const std::exception& e) {
    failed(e.what());
    return;
  }
  if (held.empty()) return;
  try {
    if (!fs.fileExists(backup)) return;
    const std::string bytes = fs.readFile(backup);
    const journal::Digest digest = journal::Digest::of(bytes);
    // The digest tells whose bytes the file holds now: if two runs expect A and B under this name
    // and the file hashes to B, only the second run receives them.
    for (const auto& [runId, wanted] : held)
      if (wanted == digest) store->storeBytes(runId, bytes);
  } catch (const std::exception& e) {
    failed(said(Message(MessageId::CliJournalBytesNotKept).utf8(projectCodePage().toUtf8(backup)).utf8(e.what())));
  }
}

void RunJournal::addRemovedCopy(journal::CopyRecord copy) {
  std::lock_guard lock(m_mutex);
  if (!m_disabled) m_run.removedCopies.push_back(std::move(copy));
}

int RunJournal::finish(const std::string& command, int status) {
  std::lock_guard lock(m_mutex);
  if (m_disabled) return status;
  const bool anything = !m_run.projects.empty() || !m_run.copies.empty() || !m_run.removedCopies.empty();
  if (!anything) {
    // Bytes may have been stored under the id although no project came to be recorded, so the run
    // is discarded with them.
    if (m_journal && !m_run.id.empty()) m_journal->discard(m_run.id);
    if (!m_failed) return status;
    printError("tamrel-cli " + command + ": " + said(MessageId::CliJournalNotWritten));
    // Only a successful status becomes a warning; any other is passed on as it is.
    return status == kExitDone ? kExitWarned : status;
  }
  try {
    if (!m_journal) m_journal.emplace(journal::Journal::defaultFolder());
    // A run that only copied files, or whose projects all left their bytes in backups, has no id
    // until here.
    runId();
    const std::u8string cwd = std::filesystem::current_path().u8string();
    m_run.cwd.assign(cwd.begin(), cwd.end());
    m_run.codePage = projectCodePage().number();
    m_run.drives = batchOptions().drives;
    const auto dropped = m_journal->record(m_run, journal::limitFromEnvironment());
    // Set after record has returned, so a failure in it leaves recordedId empty.
    m_recordedId = m_run.id;
    printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliJournalRecorded).utf8(m_run.id)));
    if (!dropped.empty())
      printError("tamrel-cli " + command + ": " +
                 said(Message(MessageId::CliJournalDropped).number(static_cast<std::int64_t>(dropped.size()))));
    if (!m_failed) return status;
    printError("tamrel-cli " + command + ": " + said(MessageId::CliJournalMissesProjects));
    return status == kExitDone ? kExitWarned : status;
  } catch (const std::exception& e) {
    printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliJournalNotWrittenBecause).utf8(e.what())));
    if (m_journal && !m_run.id.empty()) m_journal->discard(m_run.id);
    return status == kExitDone ? kExitWarned : status;
  }
}

namespace {

// Copies are handed over before the save's outcome is looked at: the copied files are on disk even
// when the project was not written.
void recordSave(RunJournal& run, Workspace& ws, CopyRecordingFileSystem& fs, const std::string& target,
            const std::shared_ptr<const std::string>& before, bool backupMade) {
  // A copy over a file that was there is no file of this run's: undo never removes it.
  std::vector<journal::CopyRecord> made;
  for (const auto& c : fs.copies())
    if (c.created) made.push_back(c.record);
  run.addCopies(made);
  if (ws.lastSave != SaveOutcome::Written) return;
  journal::ProjectRecord record;
  record.path = target;
  // Without earlier bytes the target is new, and record.before stays unset.
  if (before) {
    // A backup the save made holds these bytes (checked by their hash before it was made):
    // the record names it, and preserveBackup keeps it before a later save replaces it.
    if (!backupMade && !run.keep(*before)) return;
    record.before = journal::Digest::of(*before);
  }
  record.written = journal::Digest{ws.project.readSize, ws.project.readHash};
  if (backupMade) record.backup = backupPathOf(record.path, ".apr", ws.codePage());
  run.add(std::move(record));
}

}  // namespace

// An exception here ends in failed, which can affect the exit status of the run but not the
// project's own outcome.
void journalSave(Workspace& ws, CopyRecordingFileSystem& fs, const std::string& target,
                 const std::shared_ptr<const std::string>& before, bool backupMade) {
  RunJournal& run = RunJournal::current();
  if (!run.enabled()) return;
  // The project's outcome is settled: nothing here may change what it says.
  try {
    recordSave(run, ws, fs, target, before, backupMade);
  } catch (const std::exception& e) {
    run.failed(e.what());
  }
}

}  // namespace tamrel::cli
