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

void projectsBelow(const std::string& command, FileSystem& fs, const std::string& dir, Seen& seen,
                   std::vector<ProjectArg>& out) {
  DirectoryListing listing;
  try {
    listing = fs.listDirectory(dir);
  } catch (const Failure& f) {
    printError("tamrel-cli " + command + ": " + projectCodePage().toUtf8(f.description));
    return;
  }
  if (!seen.insert({listing.device, listing.inode}).second) return;
  // Byte order of the names: the same order on every machine and in every locale.
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  for (const DirectoryEntry& e : listing.entries) {
    if (e.hidden || !e.nameFits) continue;
    const std::string path = dir + e.name;
    if (e.kind == EntryKind::File && isProjectName(e.name)) out.push_back({projectCodePage().toUtf8(path), path});
    else if (e.kind == EntryKind::Directory) projectsBelow(command, fs, path + "/", seen, out);
  }
}

}  // namespace

ProjectArgs expandProjects(const std::string& command, const std::vector<std::string>& names) {
  ProjectArgs result;
  NativeFileSystem fs;
  fs.setCodePage(projectCodePage());
  for (const std::string& name : names) {
    auto project = fromTerminal(name, "имя проекта");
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
    projectsBelow(command, fs, dir, seen, result.projects);
    if (result.projects.size() == before) {
      printError("tamrel-cli " + command + ": в каталоге " + name + " нет проектов (*.apr)");
      ++result.emptyDirectories;
    }
  }
  return result;
}

}  // namespace tamrel::cli
