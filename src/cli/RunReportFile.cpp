/*
 * Gathers what a run did to each project and turns it into one HTML file at the end. Details,
 * messages and final states arrive separately, partly from worker threads, and meet in a
 * mutex-guarded map under the project's index. changesForReport has to be called before a save and
 * its result handed to reportSave afterwards. finish then moves the named projects out of the map
 * and writes them, so it comes after all the gathering.
 */
#include "RunReportFile.h"

#include <filesystem>

#include "CliPlatform.h"
#include "Runner.h"
#include "platform/StateFolder.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel::cli {

RunReportFile& RunReportFile::current() {
  static RunReportFile report;
  return report;
}

// Fields are set one by one so that messages and a state already stored under this index survive.
// A name already there is kept as well.
void RunReportFile::add(std::size_t index, ReportProject project) {
  std::lock_guard lock(m_mutex);
  ReportProject& p = m_projects[index];
  p.entries = std::move(project.entries);
  p.sql = std::move(project.sql);
  p.copies = std::move(project.copies);
  p.backups = std::move(project.backups);
  if (p.name.empty()) p.name = std::move(project.name);
}

// Messages may come for a project that never reached add; the lookup then creates its entry, which
// finish leaves out unless ended gives it a name.
void RunReportFile::said(std::size_t index, std::vector<std::string> lines) {
  std::lock_guard lock(m_mutex);
  auto& said = m_projects[index].said;
  said.insert(said.end(), lines.begin(), lines.end());
}

void RunReportFile::ended(std::size_t index, const std::string& name, const std::string& state, bool refused) {
  std::lock_guard lock(m_mutex);
  ReportProject& p = m_projects[index];
  p.name = name;
  p.state = state;
  p.refused = refused;
}

int RunReportFile::finish(const std::string& command, const std::string& commandLine, const std::string& runId,
                          bool dryRun, int status) {
  std::lock_guard lock(m_mutex);
  // Wrong arguments did nothing: there is nothing to report.
  if (!m_file || status == kExitUsage) return status;
  m_report.command = commandLine;
  m_report.runId = runId;
  m_report.dryRun = dryRun;
  m_report.projects.clear();
  // The map is ordered by index, so the report follows the order of the run however the workers
  // finished. The entries are moved from, which suits a single call per run.
  for (auto& [index, project] : m_projects)
    if (!project.name.empty()) m_report.projects.push_back(std::move(project));
  try {
    std::filesystem::path file(std::u8string(m_file->begin(), m_file->end()));
    // A bare name such as r.html has no folder part; it becomes ./r.html before it reaches the
    // writer.
    if (file.parent_path().empty()) file = std::filesystem::path(".") / file;
    // Only a file of its own kind is replaced: a report is never written over other data.
    std::error_code ec;
    const auto ext = file.extension().u8string();
    std::string e(ext.begin(), ext.end());
    // Only ASCII letters are lowered, independent of the locale, so .HTML counts as .html.
    for (char& c : e) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // symlink_status looks at the link itself, so even a link to nowhere counts as an existing
    // file. A name not yet taken may have any extension.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)) && e != ".html" && e != ".htm")
      throw std::runtime_error("файл " + *m_file + " уже есть и это не отчёт (.html)");
    // The page is rendered in full before the write begins, so a failure in rendering leaves an
    // existing report untouched.
    state::writeDurably(file, renderHtml(m_report));
    printError("tamrel-cli " + command + ": итог: отчёт записан в " + *m_file);
    return status;
  } catch (const std::exception& e) {
    printError("tamrel-cli " + command + ": отчёт не записан: " + e.what());
    return status == kExitDone ? kExitWarned : status;
  }
}

// Compares the last four bytes without regard to ASCII case: Map.APR is refused, map.apr.html is
// accepted.
bool reportNameAccepted(const std::string& command, const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".apr") != 0) return true;
  printError("tamrel-cli " + command + ": отчёт не пишется в проект: " + name + " (нужен файл .html)");
  return false;
}

std::optional<ProjectChanges> changesForReport(const Workspace& ws) {
  if (!RunReportFile::current().wanted()) return std::nullopt;
  return ws.pendingChanges();
}

namespace {

void addSave(RunReportFile& report, Workspace& ws, CliPlatform& cli, const std::string& name,
             const std::optional<ProjectChanges>& changes, const std::string& target, bool backupMade) {
  const CodePage& cp = ws.codePage();
  ReportProject p;
  p.name = name;
  // Without changes the entries and SQL stay empty, while copies and backups are still listed.
  if (changes) {
    p.entries = changedEntries(ws, *changes, cli.files());
    p.sql = changedSql(ws, *changes);
  }
  // A dry run has no copied files to measure, so its planned copies are listed with the length of
  // their sources.
  if (cli.dryRun) {
    for (const auto& change : cli.dryRun->changes()) {
      if (change.kind != DryRunFileSystem::Kind::Copy) continue;
      std::uint64_t size = 0;
      // A source whose length cannot be read stays in the list with size 0.
      try {
        size = static_cast<std::uint64_t>(cli.fileSystem.fileLength(change.source));
      } catch (const Failure&) {
      }
      p.copies.push_back({cp.toUtf8(change.source), cp.toUtf8(change.path), size});
    }
  } else {
    // Copies over existing files are included here, unlike in the journal.
    for (const auto& c : cli.fileSystem.copies())
      p.copies.push_back({cp.toUtf8(c.record.source), cp.toUtf8(c.record.destination), c.record.digest.size});
  }
  if (ws.lastSave == SaveOutcome::Written && backupMade) p.backups.push_back(cp.toUtf8(backupPathOf(target, ".apr", cp)));
  // The index belongs to the calling thread, so this has to run on the thread that is doing the
  // project.
  report.add(currentProjectIndex(), std::move(p));
}

}  // namespace

void reportSave(Workspace& ws, CliPlatform& cli, const std::string& name, const std::optional<ProjectChanges>& changes,
                const std::string& target, bool backupMade) {
  RunReportFile& report = RunReportFile::current();
  if (!report.wanted()) return;
  // The project's outcome is settled: the report's look at the files may not change it.
  try {
    addSave(report, ws, cli, name, changes, target, backupMade);
  } catch (const std::exception& e) {
    printError("tamrel-cli: отчёт: " + name + ": " + e.what());
  }
}

void reportCheck(Workspace& ws, CliPlatform& cli, const std::string& name) {
  RunReportFile& report = RunReportFile::current();
  if (!report.wanted()) return;
  ReportProject p;
  p.name = name;
  p.entries = allEntries(ws, cli.files());
  const std::size_t index = currentProjectIndex();
  report.add(index, std::move(p));
  // Nothing is saved in a check, so its final state is set right here.
  report.ended(index, name, "проверен", false);
}

}  // namespace tamrel::cli
