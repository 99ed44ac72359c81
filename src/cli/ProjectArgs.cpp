// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectArgs.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "CliPlatform.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

using Seen = std::set<std::pair<std::uint64_t, std::uint64_t>>;

bool isProjectName(const std::string& name) {
  return name.size() > 4 && projectCodePage().upper(name.substr(name.size() - 4)) == ".APR";
}

// A project found below a directory, and whether it was found through a symbolic link.
struct Found {
  ProjectArg arg;
  bool link = false;
};

void projectsBelow(const std::string& command, FileSystem& fs, const std::string& dir, Seen& seen,
                   std::vector<Found>& out, ProjectArgs& result) {
  DirectoryListing listing;
  try {
    listing = fs.listDirectory(dir);
  } catch (const Failure& f) {
    printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliDirectoryUnread).utf8(said(f))));
    ++result.unreachable;
    return;
  }
  if (!seen.insert({listing.device, listing.inode}).second) return;
  // Byte order of the names: the same order on every machine and in every locale.
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  for (const DirectoryEntry& e : listing.entries) {
    if (e.hidden) continue;
    if (!e.nameFits) {
      // A name the code page cannot hold cannot be opened as a project's name: said, not skipped.
      const bool project = e.kind == EntryKind::File && e.name.size() > 4 &&
                           kWindows1251.upper(e.name.substr(e.name.size() - 4)) == ".APR";
      if (project || e.kind == EntryKind::Directory) {
        printError("tamrel-cli " + command + ": " +
                   said(Message(project ? MessageId::CliProjectNameNotInCodePage : MessageId::CliDirectoryNameNotInCodePage)
                            .utf8(projectCodePage().toUtf8(dir) + e.name)
                            .utf8(std::string(projectCodePage().name()))));
        ++result.unreachable;
      }
      continue;
    }
    const std::string path = dir + e.name;
    if (e.kind == EntryKind::File && isProjectName(e.name)) out.push_back({{projectCodePage().toUtf8(path), path}, e.symlink});
    else if (e.kind == EntryKind::Directory) projectsBelow(command, fs, path + "/", seen, out, result);
  }
}

// One name for each project below a directory: a symbolic link to a project that is also
// there under its own name is left out, so that the project is done once, under its own name
// (its backup beside it, not beside the link).
void addOnce(FileSystem& fs, std::vector<Found>& found, std::vector<ProjectArg>& out) {
  std::set<FileIdentity> own;
  for (const Found& f : found)
    if (!f.link)
      if (auto id = fs.identity(f.arg.project)) own.insert(*id);
  std::set<FileIdentity> linked;
  for (Found& f : found) {
    if (f.link) {
      const auto id = fs.identity(f.arg.project);
      if (id && (own.count(*id) || !linked.insert(*id).second)) continue;
    }
    out.push_back(std::move(f.arg));
  }
}

}  // namespace

ProjectArgs expandProjects(const std::string& command, const std::vector<std::string>& names) {
  ProjectArgs result;
  NativeFileSystem fs;
  fs.setCodePage(projectCodePage());
  for (const std::string& name : names) {
    auto project = fromTerminal(name, MessageId::CliWhatProjectName);
    if (!project) {
      ++result.unconvertible;
      continue;
    }
    if (project->empty() || !fs.directoryExists(*project)) {
      result.projects.push_back({name, *project});
      continue;
    }
    std::string dir = slashes(*project);
    if (dir.back() != '/') dir += '/';
    Seen seen;
    const std::size_t before = result.projects.size();
    std::vector<Found> found;
    projectsBelow(command, fs, dir, seen, found, result);
    addOnce(fs, found, result.projects);
    if (result.projects.size() == before) {
      printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliNoProjectsInDirectory).utf8(name)));
      ++result.emptyDirectories;
    }
  }
  return result;
}

}  // namespace tamrel::cli
