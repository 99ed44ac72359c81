// SPDX-License-Identifier: GPL-3.0-or-later
#include "DryRunFileSystem.h"


#include <algorithm>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

// Answers file questions from two layers: what the run has recorded so far, and the real file
// system beneath it. Paths are turned into normalised native names by key() or readKey(), and
// those names index the recorded files, directories and deletions. A query looks at the records
// first and goes to the real file system only when they do not settle it. A change first makes its
// checks, which throw on refusal, then updates the records and appends to the change list.
// Recording a file clears its deletion mark and deleting it drops the recorded file, so no key
// stands in both.
std::string withoutClosingSlash(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

std::string parentOf(const std::string& native) {
  const auto p = native.find_last_of('/');
  return p == std::string::npos ? "." : p == 0 ? "/" : native.substr(0, p);
}

std::string baseOf(const std::string& native) {
  const auto p = native.find_last_of('/');
  return p == std::string::npos ? native : native.substr(p + 1);
}

// Described in the code page of the paths, as the real file system's failures are.
Failure failureOf(int number, MessageId what, const std::string& path, const CodePage& codePage) {
  return Failure(number, Message(what).in(codePage).text(path), "FileSystem");
}

}  // namespace

namespace {

// A name that did not resolve still gets a key, made from its own text in UTF-8 with its slashes
// converted. Dropping a leading "./" and closing slashes lets spellings meet: "./data/" and "data"
// both give "data".
std::string keyOf(const std::optional<std::string>& resolved, const std::string& path, const CodePage& codePage) {
  std::string native = resolved.value_or(codePage.toUtf8(slashes(path)));
  if (native.rfind("./", 0) == 0) native.erase(0, 2);
  return withoutClosingSlash(native);
}

}  // namespace

std::string DryRunFileSystem::key(const std::string& path) {
  return keyOf(m_real.resolveTarget(path), path, m_real.codePage());
}

std::string DryRunFileSystem::readKey(const std::string& path) {
  return keyOf(m_real.resolve(path), path, m_real.codePage());
}

const DryRunFileSystem::MadeFile* DryRunFileSystem::made(const std::string& path) {
  auto it = m_files.find(key(path));
  // The second lookup serves a reading whose case differs from the write's: with "Roads.tab" on
  // disk and recorded under that name, a question about "ROADS.TAB" misses by key() but is found
  // by readKey().
  if (it == m_files.end()) it = m_files.find(readKey(path));
  return it == m_files.end() ? nullptr : &it->second;
}

bool DryRunFileSystem::deleted(const std::string& path) { return m_deleted.count(key(path)) > 0; }

std::optional<std::string> DryRunFileSystem::writtenText(const std::string& path) {
  const MadeFile* f = made(path);
  if (!f || !f->content) return std::nullopt;
  return f->content;
}

std::vector<std::string> DryRunFileSystem::find(const std::string& path, bool directoriesToo) {
  std::vector<std::string> found;
  const std::string dir = DirName(path);
  const bool hasDir = dir.find_first_of("\\/") != std::string::npos;
  for (const std::string& name : m_real.find(path, directoriesToo))
    if (!deleted((hasDir ? dir : std::string()) + name)) found.push_back(name);
  // A pattern without a directory is matched against ".", which is what parentOf() returns for a
  // key without a slash.
  const std::string dirKey = hasDir ? key(dir) : std::string(".");
  const CodePage& codePage = m_real.codePage();
  const std::string pattern = codePage.upper(hasDir ? path.substr(dir.size()) : path);
  auto offer = [&](const std::string& native) {
    const std::string base = baseOf(native);
    // Only direct children of the searched directory are offered, and names that begin with a dot
    // are left out.
    if (parentOf(native) != dirKey || base.empty() || base[0] == '.') return;
    // A name that the code page cannot hold is skipped, since the result is given in that code
    // page.
    auto name = codePage.fromUtf8(base);
    if (!name || !wildcardMatch(pattern, codePage.upper(*name))) return;
    // A recorded file that replaces one on disk was already found by the real search, so it must
    // not be listed twice.
    const bool known = std::any_of(found.begin(), found.end(), [&](const std::string& n) { return equalsIgnoreCase(n, *name, codePage); });
    if (!known) found.push_back(*name);
  };
  for (const auto& [native, file] : m_files) offer(native);
  if (directoriesToo)
    for (const std::string& native : m_directories) offer(native);
  return found;
}

bool DryRunFileSystem::fileExists(const std::string& path) {
  if (made(path)) return true;
  return !deleted(path) && m_real.fileExists(path);
}

bool DryRunFileSystem::directoryExists(const std::string& path) {
  return m_directories.count(key(path)) > 0 || m_real.directoryExists(path);
}

bool DryRunFileSystem::entryExists(const std::string& path) {
  return m_files.count(key(path)) > 0 || m_directories.count(key(path)) > 0 || (!deleted(path) && m_real.entryExists(path));
}

bool DryRunFileSystem::sameFile(const std::string& a, const std::string& b) {
  // A recorded file may not exist on disk, so the real comparison cannot be relied on for it; the
  // keys decide instead.
  if (made(a) || made(b)) return key(a) == key(b);
  return m_real.sameFile(a, b);
}

std::int64_t DryRunFileSystem::fileLength(const std::string& path) {
  if (const MadeFile* f = made(path))
    return f->content ? static_cast<std::int64_t>(f->content->size()) : m_real.fileLength(f->copyOf);
  if (deleted(path)) throw failureOf(failure::kFileNotFound, MessageId::FailFileNotFound, path, codePage());
  return m_real.fileLength(path);
}

FileStamp DryRunFileSystem::stamp(const std::string& path) {
  if (const MadeFile* f = made(path)) return FileStamp{f->content ? static_cast<std::int64_t>(f->content->size()) : 0, 0};
  return m_real.stamp(path);
}

std::string DryRunFileSystem::readFile(const std::string& path) {
  // A recorded copy holds no bytes of its own: they are read from the disk file it was copied
  // from. That file is never changed here, so the copy keeps its contents even if the run later
  // overwrites or deletes the source.
  if (const MadeFile* f = made(path)) return f->content ? *f->content : m_real.readFile(f->copyOf);
  if (deleted(path)) throw failureOf(failure::kFileNotFound, MessageId::FailFileNotFound, path, codePage());
  return m_real.readFile(path);
}

void DryRunFileSystem::checkReadable(const std::string& path) {
  if (made(path)) return;
  m_real.checkReadable(path);
}

void DryRunFileSystem::checkReplaceable(const std::string& path) {
  if (made(path)) return;
  m_real.checkReplaceable(path);
}

void DryRunFileSystem::writeFileAtomic(const std::string& path, std::string_view content,
                                       const std::function<void()>& beforeRename) {
  // Every check comes before the first change to the records, so a refused write leaves no trace
  // in them.
  checkReplaceable(path);
  const std::string k = key(path);
  if (!directoryExists(DirName(path)) && DirName(path).find_first_of("\\/") != std::string::npos)
    throw failureOf(failure::kPathNotFound, MessageId::FailPathNotFound, path, codePage());
  // The callback runs while the old contents are still what readFile() returns, and whatever it
  // records through this object precedes the Write. If it throws, the write is not recorded.
  if (beforeRename) beforeRename();
  m_files[k] = MadeFile{std::string(content), {}};
  m_deleted.erase(k);
  m_changes.push_back({Kind::Write, path, {}});
}

void DryRunFileSystem::makeBackup(const std::string& source, const std::string& destination) {
  if (sameFile(source, destination))
    throw failureOf(failure::kPermissionDenied, MessageId::FailCopyOntoItself, destination, codePage());
  checkReplaceable(destination);
  const std::string k = key(destination);
  // The bytes are taken now, so a later write to the source does not alter the backup.
  m_files[k] = MadeFile{readFile(source), {}};
  m_deleted.erase(k);
  m_changes.push_back({Kind::Backup, destination, source});
}

void DryRunFileSystem::copyFile(const std::string& source, const std::string& destination, bool overwrite) {
  if (!fileExists(source)) throw failureOf(failure::kFileNotFound, MessageId::FailFileNotFound, source, codePage());
  if (entryExists(destination)) {
    if (sameFile(source, destination))
      throw failureOf(failure::kPermissionDenied, MessageId::FailCopyOntoItself, destination, codePage());
    if (!overwrite) throw failureOf(failure::kFileExists, MessageId::FailFileExists, destination, codePage());
    checkReplaceable(destination);
  }
  const std::string dir = DirName(destination);
  if (dir.find_first_of("\\/") != std::string::npos && !directoryExists(dir))
    throw failureOf(failure::kPathNotFound, MessageId::FailPathNotFound, destination, codePage());
  const MadeFile* from = made(source);
  const std::string k = key(destination);
  // Copying a recorded file duplicates its record, so chains stay flat: after A to B and B to C, C
  // refers to A directly. The pointer stays valid while the destination is inserted, because a
  // std::map does not move its elements.
  m_files[k] = from ? *from : MadeFile{std::nullopt, source};
  m_deleted.erase(k);
  m_changes.push_back({Kind::Copy, destination, source});
}

void DryRunFileSystem::createDirectory(const std::string& path) {
  if (entryExists(path)) throw failureOf(failure::kFileExists, MessageId::FailFileExists, path, codePage());
  // Closing slashes are removed so that DirName() gives the parent: for "out/new/" the directory
  // that must exist is "out/", not the new one itself. A lone "/" is kept.
  std::string p = path;
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const std::string parent = DirName(p);
  if (parent.find_first_of("\\/") != std::string::npos && !directoryExists(parent))
    throw failureOf(failure::kPathNotFound, MessageId::FailPathNotFound, path, codePage());
  m_directories.insert(key(p));
  m_changes.push_back({Kind::CreateDirectory, path, {}});
}

void DryRunFileSystem::deleteFile(const std::string& path) {
  if (!fileExists(path)) throw failureOf(failure::kFileNotFound, MessageId::FailFileNotFound, path, codePage());
  const std::string k = key(path);
  m_files.erase(k);
  // The mark is set even for a file the run itself made, because it may hide one on disk. A second
  // deletion then fails at the existence check above.
  m_deleted.insert(k);
  m_changes.push_back({Kind::Delete, path, {}});
}

}  // namespace tamrel::cli
