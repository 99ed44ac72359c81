// The journal entry of the present command's run: the projects it wrote with the bytes they
// had before, and the data files it copied, recorded once the command is done, so that
// `tamrel-cli undo` can take the whole run back.
#pragma once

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
// data file it copied to a place where nothing was, with its content's digest.
class CopyRecordingFileSystem final : public NativeFileSystem {
 public:
  void copyFile(const std::string& source, const std::string& destination, bool overwrite) override;
  bool copyFileIfAbsent(const std::string& source, const std::string& destination) override;
  const std::vector<journal::CopyRecord>& copies() const { return m_copies; }

 private:
  void remember(const std::string& source, const std::string& destination);
  std::vector<journal::CopyRecord> m_copies;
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
  void add(journal::ProjectRecord project);
  void addCopies(const std::vector<journal::CopyRecord>& copies);
  void addRemovedCopy(journal::CopyRecord copy);

  // The run recorded, with the code page and drive mounts that read its paths (when it wrote or copied anything) and said on stderr; the exit status,
  // worsened to a warning when the journal could not be written.
  int finish(const std::string& command, int status);

 private:
  std::string runId();  // made on first use
  std::mutex m_mutex;
  bool m_disabled = false;
  bool m_failed = false;
  journal::Run m_run;
  std::optional<journal::Journal> m_journal;
};

// A project's path as the journal keeps it: absolute, in the projects' form.
std::string absoluteProjectPath(FileSystem& fs, const std::string& path);

// After a save of a batch command: the project's record (when it was written) and its copies.
// before: the bytes the save replaced (nothing for a new file); target: the file written.
void journalSave(Workspace& ws, CopyRecordingFileSystem& fs, const std::string& target,
                 const std::shared_ptr<const std::string>& before, bool backupMade);

}  // namespace tamrel::cli
