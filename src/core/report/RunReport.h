// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a run that a user hands over to the owner of the data: one static HTML file
// (UTF-8, no script, no outside resources) with a summary table and, per project, the paths
// that changed (old, new, the entry's kind, whether a file is at the new place), the SQL
// objects that changed, the files copied with their sizes, the backups written and what was
// refused and why. The model holds decoded texts; renderHtml escapes every one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "project/Changes.h"

namespace tamrel {

class Workspace;

struct ReportEntry {
  std::string oldPath;  // UTF-8
  std::string newPath;  // UTF-8; empty in a check, which changes nothing
  std::string kind;     // what the entry names: a data file, a directory, an extension
  bool found = false;   // a file is at the (new) place
};

struct ReportSqlChange {
  std::string oldQuery, newQuery;  // UTF-8 lines as the project holds them
};

struct ReportCopy {
  std::string source, destination;  // UTF-8
  std::uint64_t size = 0;
};

struct ReportProject {
  std::string name;  // as the command line named it, UTF-8
  std::string state;  // "записан", "был бы записан", "без изменений", "не записан"...
  bool refused = false;
  std::vector<ReportEntry> entries;
  std::vector<ReportSqlChange> sql;
  std::vector<ReportCopy> copies;
  std::vector<std::string> backups;  // UTF-8
  std::vector<std::string> said;     // the messages the run gave about this project
};

struct RunReport {
  std::string command;  // the command line, UTF-8
  std::string runId;    // the journal's id of the run; empty when none was recorded
  bool dryRun = false;
  bool check = false;   // a check: every entry listed, nothing changed
  bool window = false;  // the window's report of the open project's unsaved changes
  std::vector<ReportProject> projects;
};

std::string renderHtml(const RunReport& report);

// What an entry's path names, as a check tells it (pathKind): an extension of the program, a
// directory, or a data file with its type ("данные (shp)").
std::string entryKind(std::string_view path, const CodePage& codePage);

// The changed Path: lines of `changes` as report entries, decoded from the workspace's code
// page, each looked up at its new place (relative paths from the project's directory).
std::vector<ReportEntry> changedEntries(const Workspace& ws, const ProjectChanges& changes, FileSystem& fs);
// Every entry of the workspace's table in file order, each looked up where it points.
std::vector<ReportEntry> allEntries(const Workspace& ws, FileSystem& fs);
std::vector<ReportSqlChange> changedSql(const Workspace& ws, const ProjectChanges& changes);

}  // namespace tamrel
