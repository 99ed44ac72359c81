// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli list [--full] [--raw] PROJECT|DIR...: the export listing of each project on
// stdout, in the terminal's encoding, or with --raw as the exact bytes of the export file.
#include "CliPlatform.h"
#include "Runner.h"
#include "TerminalText.h"
#include "commands/ExportListing.h"

namespace tamrel::cli {

// Prints export listings for the named projects. Options and names are sorted out first,
// directories are expanded into project files, and each project is then opened and its listing
// written from inside the callback, while the outcomes are gathered afterwards into one exit
// status.
int runList(const std::vector<std::string>& args) {
  bool full = false, raw = false;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" or an empty argument skips the shared options and ends up among the names.
    const OptionRead shared = a.size() > 1 && a[0] == '-' ? readBatchOption("list", args, i, false) : OptionRead::Unknown;
    if (shared == OptionRead::Bad) return kExitUsage;
    if (shared == OptionRead::Taken) continue;
    if (a == "--full") full = true;
    else if (a == "--raw") raw = true;
    else if (!a.empty() && a[0] == '-' && a != "-") {
      printError("tamrel-cli list: " + said(Message(MessageId::CliUnknownOption).utf8(a)));
      return kExitUsage;
    } else names.push_back(a);
  }
  if (names.empty()) {
    printError("tamrel-cli list: " + said(MessageId::CliNoProject));
    return kExitUsage;
  }
  const ProjectArgs named = expandProjects("list", names);
  ExitStatus status;
  // Added before the run, so a name that could not be used still marks the status when the other
  // projects succeed.
  named.addTo(status);
  const auto results = runProjects(named.projects.size(), [&](std::size_t i) {
    return withOpenProject(named.projects[i].shown, said(MessageId::CliNotListed), false, SqlGrid::Skipped, [&](Workspace& ws, CliPlatform& cli) {
      const std::string listing = exportListing(ws, full);
      writeOut(raw ? listing : forTerminal(ws.codePage(), listing));
      return cli.prompter.reported > 0 ? Outcome::Warned : Outcome::Done;
    });
  });
  for (const ProjectResult& r : results) status.add(r.outcome);
  return status.code();
}

}  // namespace tamrel::cli
