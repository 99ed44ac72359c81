// --report FILE.html: the report of the present command's run, gathered per project while the
// workers run (by the project's place in the run) and written once the command is done.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "project/Changes.h"
#include "report/RunReport.h"

namespace tamrel {
class Workspace;
}

namespace tamrel::cli {

struct CliPlatform;

class RunReportFile {
 public:
  static RunReportFile& current();

  // The file named after --report (UTF-8, as the terminal gave it).
  void setFile(std::string name) { m_file = std::move(name); }
  bool wanted() const { return m_file.has_value(); }
  void setCheck() { m_report.check = true; }

  // What the project at `index` of the run changed, copied and backed up.
  void add(std::size_t index, ReportProject project);
  // The messages the run gave about the project at index, and how it ended.
  void said(std::size_t index, std::vector<std::string> lines);
  void ended(std::size_t index, const std::string& name, const std::string& state, bool refused);

  // Writes the file (when --report was given); the exit status, worsened when it could not be.
  int finish(const std::string& command, const std::string& commandLine, const std::string& runId, bool dryRun,
             int status);

 private:
  std::mutex m_mutex;
  std::optional<std::string> m_file;
  RunReport m_report;
  std::map<std::size_t, ReportProject> m_projects;
};

// A report is an HTML file: a name ending in .apr (a project that the report would replace)
// is refused, said on stderr.
bool reportNameAccepted(const std::string& command, const std::string& name);

// The changes a save is about to write, for the report (nothing when no report is wanted).
std::optional<ProjectChanges> changesForReport(const Workspace& ws);
// After a save of a batch command: the project's part of the report.
void reportSave(Workspace& ws, CliPlatform& cli, const std::string& name, const std::optional<ProjectChanges>& changes,
                const std::string& target, bool backupMade);
// A check of a project: its entries, each found or not.
void reportCheck(Workspace& ws, CliPlatform& cli, const std::string& name);

}  // namespace tamrel::cli
