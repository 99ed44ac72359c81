// The journal entry of the present command's run: the projects it wrote with the bytes they
// had before, and the data files it copied, recorded once the command is done, so that
// `tamrel-cli undo` can take the whole run back.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "journal/Journal.h"
#include "platform/NativeFileSystem.h"
#include "workspace/Workspace.h"

namespace tamrel::cli {

// The file system of a project's work in a batch command: the native one, remembering each
// data file it copied, with its content's digest.
// (A copy over a file that was there is recorded too, for the report; undo never removes it.)
class CopyRecordingFileSystem final : public NativeFileSystem {
 public:
  void copyFile(const std::string& source, const std::string& destination, bool overwrite) override;
  bool copyFileIfAbsent(const std::string& source, const std::string& destination) override;
  struct Copied {
    journal::CopyRecord record;
    bool created = false;  // nothing was at the destination before
  };
  const std::vector<Copied>& copies() const { return m_copies; }

 private:
  void remember(const std::string& source, const std::string& destination, bool created);
  std::vector<Copied> m_copies;
  int m_nested = 0;  // inside copyFileIfAbsent
};

class RunJournal {
 public:
  static RunJournal& current();

  // The command line of the run, as the journal lists it; before the command starts.
  void begin(const std::vector<std::string>& args);
  // --no-journal, a dry run, or a command that writes nothing: no entry at all.
  void disable() { m_disabled = true; }
  bool enabled() const { return !m_disabled; }
  // The run being recorded is the undo of another one.
  void setUndoes(const std::string& runId) { m_run.undoes = runId; }

  // The bytes a project had before this run replaced them, kept in the journal; false (and
  // said on stderr) when the journal could not keep them.
  bool keep(std::string_view bytes);
  // Something of the run could not be recorded (said once on stderr; the command ends with a warning).
  void failed(const std::string& why);
  void add(journal::ProjectRecord project);
  void addCopies(const std::vector<journal::CopyRecord>& copies);
  void addRemovedCopy(journal::CopyRecord copy);
  // A save is about to replace the backup `backup` (in the projects' form): where a recorded
  // run in effect has the bytes a project had before it only there, they are kept in that
  // run's folder first. The journal keeps no copy of a project whose save left its bytes in
  // the backup; this keeps them when a later save takes the backup's place.
  void preserveBackup(FileSystem& fs, const std::string& backup);

  // The run recorded, with the code page and drive mounts that read its paths (when it wrote or copied anything) and said on stderr; the exit status,
  // worsened to a warning when the journal could not be written.
  int finish(const std::string& command, int status);
  // The id under which finish recorded the run; empty when it recorded none.
  const std::string& recordedId() const { return m_recordedId; }
  const std::string& commandLine() const { return m_run.command; }

 private:
  std::string runId();  // made on first use
  std::mutex m_mutex;
  bool m_disabled = false;
  bool m_failed = false;
  std::string m_recordedId;
  // The backups that runs in effect hold their projects' earlier bytes in, by absolute name.
  std::optional<std::multimap<std::string, std::pair<std::string, journal::Digest>>> m_backups;
  journal::Run m_run;
  std::optional<journal::Journal> m_journal;
};

// The digest of a file's content, read a block at a time; fails as the reading does.
journal::Digest fileDigest(FileSystem& fs, const std::string& path);

// After a save of a batch command: the project's record (when it was written) and its copies.
// before: the bytes the save replaced (nothing for a new file); target: the file written.
void journalSave(Workspace& ws, CopyRecordingFileSystem& fs, const std::string& target,
                 const std::shared_ptr<const std::string>& before, bool backupMade);

}  // namespace tamrel::cli
