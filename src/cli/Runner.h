// Running one command over many projects: the options every such command shares, projects
// done by several workers at once with each project's output kept together and printed in
// the order of the arguments, and the summary that closes the run.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CliPlatform.h"
#include "ProjectArgs.h"
#include "RunReportFile.h"
#include "replace/Shares.h"

namespace tamrel::cli {

// What the shared options say; set while the arguments are read, before any worker starts.
struct BatchOptions {
  unsigned jobs = 0;  // 0: the number of processors
  bool dryRun = false;
  // --drive LETTER:=DIR: where a drive letter's paths are looked up (DIR in the project's code page).
  std::vector<std::pair<char, std::string>> drives;
  // --share Z:=\\srv\gis: a drive and a share that are one place (in the projects' code page).
  std::vector<Share> shares;
};
BatchOptions& batchOptions();

enum class OptionRead { Unknown, Taken, Bad };
// Reads the shared option at args[i] (-j N, --drive, and --dry-run where dryRunAllowed),
// moving i past its value; Bad (said on stderr) when its value is wrong, Unknown when args[i]
// is none of them.
OptionRead readBatchOption(const std::string& command, const std::vector<std::string>& args, std::size_t& i,
                           bool dryRunAllowed);

// What one project's run did, for the closing summary.
struct ProjectFigures {
  CommandReport report;
  std::optional<SaveOutcome> save;  // set once a save was tried
  bool untouched = false;           // the edit found nothing to change in it
};
// The project that the calling thread is doing now records these (nothing outside a run).
void noteReport(const CommandReport& report);
void noteSave(SaveOutcome outcome);
void noteUntouched();

// Whether the run edits several projects (a folder, a list): then a project that no
// replacement touches is one without changes, not a failure. Set before the workers start.
bool severalProjects();
void setSeveralProjects(bool several);

// What a project's work printed while it ran: stdout and stderr pieces in their order.
struct CapturedOutput {
  std::vector<std::pair<bool, std::string>> pieces;  // (to stdout, bytes)
};
// The capture of the calling thread, nullptr when its output goes straight out.
CapturedOutput* capturedOutput();
// The place in the run of the project that the calling thread is doing (0 outside a run).
std::size_t currentProjectIndex();

struct ProjectResult {
  Outcome outcome = Outcome::Done;
  ProjectFigures figures;
};

// Runs work(i) for every project index on batchOptions().jobs workers; each project's output
// is printed together, in index order, as soon as it and all before it are done. When
// stopAfter says so of a result, the projects after it are not started.
std::vector<ProjectResult> runProjects(std::size_t count, const std::function<Outcome(std::size_t)>& work,
                                       const std::function<bool(const ProjectResult&)>& stopAfter = {});

// One line on stderr per project and a total: paths changed, SQL cells, files copied, files
// missing at the new place, and whether it was written, needed no writing or was not written.
void printSummary(const std::string& command, const std::vector<std::string>& shownNames,
                  const std::vector<ProjectResult>& results);

}  // namespace tamrel::cli
