// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scripted.h"

#include "text/PathRules.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace tamrel::test {
namespace {
// A native path from UTF-8, on every system (a plain std::string would be read in the
// Windows ANSI code page there).
std::filesystem::path utf8Path(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }
}  // namespace

// Lists one level only, subdirectories by name. The iterator's order is unspecified, hence the
// sort.
std::vector<std::string> allNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    m_path = std::filesystem::temp_directory_path() / ("tamrel-test-" + std::to_string(rd()));
    // False means that the name is already taken, so another number is drawn; any other failure
    // throws and ends the loop.
    if (std::filesystem::create_directory(m_path)) break;
  }
}

// Every file system call here takes an error code, so a failed cleanup does not throw out of the
// destructor.
TempDir::~TempDir() {
  std::error_code ec;
  // Directories made read-only by a test must become writable again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  // The walk above visits what is inside m_path but not m_path itself.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::dir() const {
  const std::u8string utf8 = m_path.u8string();
  // The closing "/" lets a relative name be appended directly, as write does for the path it
  // returns.
  return *cp1251::fromUtf8(std::string(utf8.begin(), utf8.end())) + "/";
}

// The relative name is Windows-1251: it is converted to name the file on disk, but returned in its
// own bytes, as a project would hold it.
std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  auto full = m_path / utf8Path(cp1251::toUtf8(relative));
  std::filesystem::create_directories(full.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // its path is returned.
  std::ofstream(full, std::ios::binary) << bytes;
  return dir() + relative;
}

// A missing file reads as an empty string; exists tells the two apart.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(m_path / utf8Path(cp1251::toUtf8(relative)), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& relative) const {
  return std::filesystem::exists(m_path / utf8Path(cp1251::toUtf8(relative)));
}

std::filesystem::path realDataDir() {
#ifdef TAMREL_SOURCE_DIR
  // With sources in /work/tamrel this is /work/shared/realdata. The folder counts only if it holds
  // MANIFEST.md, and it is preferred to the one named in the environment.
  auto dir = std::filesystem::path(TAMREL_SOURCE_DIR).parent_path() / "shared" / "realdata";
  if (std::filesystem::exists(dir / "MANIFEST.md")) return dir;
#endif
  // A checkout that is not beside them (a second worktree) names them in TAMREL_REALDATA.
  if (const char* named = std::getenv("TAMREL_REALDATA"); named && std::filesystem::exists(std::filesystem::path(named) / "MANIFEST.md"))
    return named;
  return {};
}

// The extension is compared exactly, so a name ending in .APR is left out.
std::vector<std::filesystem::path> realProjects() {
  std::vector<std::filesystem::path> found;
  const auto dir = realDataDir();
  if (dir.empty()) return found;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".apr") found.push_back(e.path());
  std::sort(found.begin(), found.end());
  return found;
}

std::string testData(const std::string& relative) {
  std::ifstream in(std::string(TAMREL_TEST_DATA) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The check is not fatal: the test is marked as failed but goes on with an empty string.
  EXPECT_FALSE(s.str().empty()) << "test data " << relative;
  return s.str();
}

ReplaceRequest nodeRequest(const Workspace& ws, int node, std::string newPath, bool wholeProject, CopyOptions copy) {
  ReplaceRequest request;
  request.node = node;
  const Tree& tree = ws.tree;
  // Nodes count from 1. A number outside the tree leaves n null and the kind None, which takes the
  // branch for the project's home directory below.
  const TreeNode* n = node >= 1 && node <= tree.count() ? &tree.node(node) : nullptr;
  const NodeKind kind = n ? nodeKindExact(n->key) : NodeKind::None;
  if (kind == NodeKind::File) {
    request.scope = ReplaceScope::File;
    // A file node holds only its name, so the parent's text goes before it: "data/" and
    // "roads.shp" give "data/roads.shp". wholeProject has no effect on a file node.
    request.oldPath = (n->parent ? tree.node(n->parent).text : std::string()) + n->text;
  } else {
    request.scope = wholeProject ? ReplaceScope::WholeProject : ReplaceScope::Directory;
    // n is read only for a Directory kind, which a null n cannot have.
    request.oldPath = kind == NodeKind::Directory ? n->text : ws.project.ProjHomeDir;
  }
  request.newPath = std::move(newPath);
  request.copy = copy;
  return request;
}

void setPaths(Workspace& ws, const std::vector<std::string>& paths) {
  ws.paths.entries.clear();
  int k = 0;
  // Each entry is numbered by its place in paths before the sort moves it, so the file order stays
  // known.
  for (const auto& p : paths) ws.paths.entries.push_back({p, k++, false, false});
  aSort(ws.paths, 0, true, ws.codePage(), ws.platform().prompter);
}

// The paths go between the quotes unescaped, so they must not contain a quote themselves. Object 1
// is the project, so paths[0] becomes FN.2 and paths[1] FN.3.
std::string projectWithPaths(const std::vector<std::string>& paths) {
  std::string text = "/3.2 (Workspace.1)\r\n(ODB.1\r\n\tFirstRootClassName:\t\"Project\"\r\n)\r\n";
  for (std::size_t i = 0; i < paths.size(); ++i)
    text += "(FN." + std::to_string(i + 2) + "\r\n\tPath:\t\"" + paths[i] + "\"\r\n)\r\n";
  return text;
}

// Sorts a copy, leaving the table in its own order.
std::vector<std::string> sortedPaths(const Workspace& ws) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < ws.paths.size(); ++i) paths.push_back(ws.paths[i].path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tamrel::test
