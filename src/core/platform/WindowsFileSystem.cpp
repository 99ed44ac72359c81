// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowsFileSystem.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <random>

#include "platform/TemporaryFiles.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

// Every byte of a code page is one UTF-16 unit (its characters all lie in the BMP).
std::wstring wideOf(std::string_view bytes, const CodePage& codePage) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (char c : bytes) wide += static_cast<wchar_t>(codePage.toUnicode(static_cast<unsigned char>(c)));
  return wide;
}

std::string utf8Of(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// The system's own text for an error, in Windows-1251 like the messages around it, where it fits.
std::string systemText(DWORD err) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  auto converted = cp1251::fromUtf8(utf8Of(text));
  return converted && !converted->empty() ? *converted : "Win32 " + std::to_string(err);
}

Failure win32Failure(DWORD err, const std::string& what) {
  auto about = [&](MessageId id) { return Message(id).text(what); };
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return Failure(failure::kFileNotFound, about(MessageId::FailFileNotFound), "FileSystem");
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: case ERROR_DIRECTORY:
      return Failure(failure::kPathNotFound, about(MessageId::FailPathNotFound), "FileSystem");
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_WRITE_PROTECT:
      return Failure(failure::kPermissionDenied, about(MessageId::FailPermissionDenied), "FileSystem");
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS:
      return Failure(failure::kFileExists, about(MessageId::FailFileExists), "FileSystem");
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
      return Failure(failure::kDiskFull, about(MessageId::FailDiskFull), "FileSystem");
    default:
      return Failure(failure::kIoError, Message(MessageId::FailIo).text(systemText(err)).text(what), "FileSystem");
  }
}

Failure lastFailure(const std::string& what) { return win32Failure(::GetLastError(), what); }

Failure notFound(const std::string& path) {
  return Failure(failure::kFileNotFound, Message(MessageId::FailFileNotFound).text(path), "FileSystem");
}

Failure readOnly(const std::string& path) {
  return Failure(failure::kPermissionDenied, Message(MessageId::FailReadOnly).text(path), "FileSystem");
}

Failure notOrdinary(const std::string& path) {
  return Failure(75, Message(MessageId::FailNotOrdinary).text(path), "FileSystem");
}

Failure hardLinked(const std::string& path, DWORD links) {
  return Failure(failure::kPermissionDenied,
                 Message(MessageId::FailHardLinked).number(static_cast<std::int64_t>(links)).text(path), "FileSystem");
}

Failure copyOntoItself(const std::string& path) {
  return Failure(failure::kPermissionDenied, Message(MessageId::FailCopyOntoItself).text(path), "FileSystem");
}

Failure directoryGiven(const std::string& path) {
  return Failure(75, Message(MessageId::FailIsDirectory).text(path), "FileSystem");
}

constexpr DWORD kInvisible = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::optional<WIN32_FILE_ATTRIBUTE_DATA> attributesOf(const std::wstring& native) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (native.empty() || !::GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data;
}

bool isDirectory(const WIN32_FILE_ATTRIBUTE_DATA& a) { return (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
// An ordinary file as the program counts files: neither a directory nor hidden nor system.
bool isOrdinaryFile(DWORD attributes) { return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | kInvisible)); }

std::int64_t lengthOf(const WIN32_FILE_ATTRIBUTE_DATA& a) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
}

// A handle closed when it goes out of scope.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
  bool close() {
    if (!ok()) return true;
    const bool closed = ::CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return closed;
  }
};

// Gives up the temporary file of a failed save or copy: the failure of the step that failed
// (its error read before the clean-up can change it), with the file closed and gone.
Failure discardTemporary(const std::wstring& temporary, const std::string& path, Handle* open = nullptr) {
  const DWORD err = ::GetLastError();
  if (open) open->close();
  ::DeleteFileW(temporary.c_str());
  return win32Failure(err, path);
}

HANDLE openForReading(const std::wstring& native) {
  return ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

std::wstring parentOf(const std::wstring& native) {
  const auto p = native.find_last_of(L'\\');
  return p == std::wstring::npos ? std::wstring() : native.substr(0, p + 1);
}

// A name beside target that no other file has yet, for the new content before it takes the
// target's place; the caller creates it with CREATE_NEW so that a race only retries. Short
// and of fixed length, so that a target whose name is near the 255 characters a name may
// have still gets one.
std::wstring temporaryBeside(const std::wstring& target) {
  thread_local std::mt19937 random{std::random_device{}()};
  wchar_t name[32];
  std::swprintf(name, 32, L"~tamrel-%08x.tmp", static_cast<unsigned>(random()));
  return parentOf(target) + name;
}

// Puts the finished temporary file in the target's place in one step. ReplaceFileW keeps the
// target's attributes and security; where it cannot be used (no target yet, or a file system
// without it) the rename that writes through does the same job atomically.
bool moveInto(const std::wstring& temporary, const std::wstring& target, bool targetExists) {
  if (targetExists &&
      ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  return ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

HANDLE openForIdentity(const std::wstring& native) {
  // No access right asked: the identity of a file that may not be read is still read.
  return ::CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Where a write to a native name lands: a symbolic link (or junction) is followed to the file
// it names, so that the link stays; the name itself otherwise, and for a missing file.
std::wstring landingOf(const std::wstring& native) {
  auto a = attributesOf(native);
  if (!a || !(a->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return native;
  Handle h(openForIdentity(native));
  if (!h.ok()) return native;
  const DWORD n = ::GetFinalPathNameByHandleW(h.h, nullptr, 0, FILE_NAME_NORMALIZED);
  std::wstring resolved(n, L'\0');
  const DWORD written = ::GetFinalPathNameByHandleW(h.h, resolved.data(), n, FILE_NAME_NORMALIZED);
  if (written == 0 || written >= n) return native;
  resolved.resize(written);
  return resolved;
}

// What may stand where a new file is to replace the old: nothing, or an ordinary file that
// is neither read-only nor one of several hard links. Whether something stands there.
bool checkReplaceableAt(const std::wstring& landing, const std::string& path) {
  auto a = attributesOf(landing);
  if (!a) return false;
  if (isDirectory(*a)) throw directoryGiven(path);
  if (a->dwFileAttributes & FILE_ATTRIBUTE_DEVICE) throw notOrdinary(path);
  if (a->dwFileAttributes & FILE_ATTRIBUTE_READONLY) throw readOnly(path);
  Handle h(openForIdentity(landing));
  BY_HANDLE_FILE_INFORMATION info;
  if (h.ok() && ::GetFileInformationByHandle(h.h, &info) && info.nNumberOfLinks > 1)
    throw hardLinked(path, info.nNumberOfLinks);
  return true;
}

// A temporary name in the process-wide table, so that Ctrl+C or a closed console removes a
// half-written file; forgotten when it was renamed into place or removed.
class RememberedTemporary {
 public:
  void remember(const std::wstring& name) {
    forget();
    m_slot = temporary::remember(utf8Of(name).c_str());
  }
  void forget() {
    if (m_slot >= 0) temporary::forget(m_slot);
    m_slot = -1;
  }
  ~RememberedTemporary() { forget(); }

 private:
  int m_slot = -1;
};

}  // namespace

std::wstring WindowsFileSystem::nativeOf(const std::string& path) const {
  std::wstring wide = wideOf(path, *m_codePage);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  // Names longer than MAX_PATH reach the file system only as full paths in the "\\?\" form,
  // which takes the name as it is: "." and ".." resolved first, by GetFullPathNameW.
  constexpr std::size_t kRoomForTemporaryName = 32;
  if (wide.size() + kRoomForTemporaryName < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return wide;
  full.resize(written);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::string> WindowsFileSystem::projectOf(const std::wstring& native) const {
  return m_codePage->fromUtf8(utf8Of(native));
}

std::string WindowsFileSystem::currentDir() {
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  const DWORD written = ::GetCurrentDirectoryW(n, dir.data());
  if (written == 0) throw lastFailure("GetCurrentDirectoryW");
  dir.resize(written);
  // "C:\" keeps its separator: without it the name is the current directory of drive C.
  if (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  auto converted = projectOf(dir);
  if (!converted)
    throw Failure(failure::kPathNotFound,
                  cp1251::ru("Путь не найден: имя текущего каталога не записывается в кодировке ") +
                      std::string(m_codePage->name()),
                  "FileSystem");
  return *converted;
}

std::vector<std::string> WindowsFileSystem::find(const std::string& path, bool directoriesToo) {
  return findIn(path, directoriesToo, false);
}

std::vector<std::string> WindowsFileSystem::findAll(const std::string& path) { return findIn(path, false, true); }

std::vector<std::string> WindowsFileSystem::findIn(const std::string& path, bool directoriesToo, bool strict) {
  std::vector<std::string> found;
  if (path.empty()) return found;
  std::wstring pattern = nativeOf(path);
  if (pattern.back() == L'\\') {
    // The directory itself, as a search for "dir\" finds it; without directories, its files.
    if (directoriesToo) {
      if (directoryExists(path)) found.push_back(".");
      return found;
    }
    pattern += L'*';
  }
  WIN32_FIND_DATAW data;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    // A directory that is not there holds nothing; one that cannot be read is a failure.
    if (strict && err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND && err != ERROR_NO_MORE_FILES)
      throw win32Failure(err, path);
    return found;
  }
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (data.dwFileAttributes & kInvisible) continue;
    if (directory && !directoriesToo) continue;
    // A name the code page cannot spell cannot be written into a project either.
    if (auto converted = projectOf(name)) found.push_back(*converted);
  } while (::FindNextFileW(search, &data));
  const DWORD err = ::GetLastError();
  ::FindClose(search);
  if (strict && err != ERROR_NO_MORE_FILES) throw win32Failure(err, path);
  return found;
}

std::string WindowsFileSystem::existingName(const std::string& path) {
  const std::wstring native = nativeOf(path);
  if (native.empty() || native.find_first_of(L"*?") != std::wstring::npos) return path;
  WIN32_FIND_DATAW data;
  HANDLE search = ::FindFirstFileExW(native.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return path;
  ::FindClose(search);
  const auto onDisk = projectOf(data.cFileName);
  const std::size_t sep = path.find_last_of("\\/");
  const std::size_t nameAt = sep == std::string::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : sep + 1;
  if (!onDisk || onDisk->size() != path.size() - nameAt) return path;  // a short 8.3 name, kept as given
  return path.substr(0, nameAt) + *onDisk;
}

bool WindowsFileSystem::fileExists(const std::string& path) {
  auto a = attributesOf(nativeOf(path));
  return a && isOrdinaryFile(a->dwFileAttributes);
}

bool WindowsFileSystem::directoryExists(const std::string& path) {
  auto a = attributesOf(nativeOf(path));
  return a && isDirectory(*a);
}

bool WindowsFileSystem::entryExists(const std::string& path) {
  if (attributesOf(nativeOf(path))) return true;
  const DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME ||
      err == ERROR_INVALID_DRIVE || err == ERROR_BAD_NETPATH || err == ERROR_BAD_NET_NAME || err == ERROR_DIRECTORY ||
      err == ERROR_NOT_READY)
    return false;
  throw win32Failure(err, path);
}

void WindowsFileSystem::checkReplaceable(const std::string& path) { checkReplaceableAt(landingOf(nativeOf(path)), path); }

bool WindowsFileSystem::sameFile(const std::string& a, const std::string& b) {
  auto identity = [this](const std::string& p, BY_HANDLE_FILE_INFORMATION& info) {
    Handle h(openForIdentity(nativeOf(p)));
    return h.ok() && ::GetFileInformationByHandle(h.h, &info);
  };
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identity(a, ia) || !identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

std::optional<FileIdentity> WindowsFileSystem::identity(const std::string& path) {
  Handle h(openForIdentity(nativeOf(path)));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.ok() || !::GetFileInformationByHandle(h.h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::int64_t WindowsFileSystem::fileLength(const std::string& path) {
  auto a = attributesOf(nativeOf(path));
  if (!a || !isOrdinaryFile(a->dwFileAttributes)) throw notFound(path);
  return lengthOf(*a);
}

FileStamp WindowsFileSystem::stamp(const std::string& path) {
  auto a = attributesOf(nativeOf(path));
  if (!a) return {};
  // FILETIME counts 100 ns from 1601; the stamp counts nanoseconds from 1970.
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(a->ftLastWriteTime.dwHighDateTime) << 32) | a->ftLastWriteTime.dwLowDateTime;
  constexpr std::uint64_t kEpochDifference = 116444736000000000ULL;
  return {lengthOf(*a), static_cast<std::int64_t>(ticks - kEpochDifference) * 100};
}

namespace {

// An ordinary, visible file opened for reading, failing as reading it would; its length.
HANDLE openReadable(const std::wstring& native, const std::string& path, std::int64_t& length) {
  auto a = attributesOf(native);
  if (!a || (a->dwFileAttributes & kInvisible)) throw notFound(path);
  if (isDirectory(*a)) throw directoryGiven(path);
  HANDLE h = openForReading(native);
  if (h == INVALID_HANDLE_VALUE) throw lastFailure(path);
  length = lengthOf(*a);
  return h;
}

}  // namespace

std::string WindowsFileSystem::readFile(const std::string& path) {
  std::int64_t length = 0;
  Handle h(openReadable(nativeOf(path), path, length));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(length));
  char buf[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.h, buf, sizeof buf, &n, nullptr)) throw lastFailure(path);
    if (n == 0) break;
    bytes.append(buf, n);
  }
  return bytes;
}

void WindowsFileSystem::checkReadable(const std::string& path) {
  std::int64_t length = 0;
  Handle h(openReadable(nativeOf(path), path, length));
}

namespace {

// The new content in a flushed temporary file beside target; its name.
std::wstring writeTemporary(const std::wstring& target, std::string_view content, const std::string& path,
                            RememberedTemporary& remembered) {
  std::wstring temporary;
  Handle h(INVALID_HANDLE_VALUE);
  for (int attempt = 0; attempt < 100 && !h.ok(); ++attempt) {
    temporary = temporaryBeside(target);
    // Remembered and created under one Hold: the console's end removes both or neither.
    const temporary::Hold hold;
    if (hold.ending()) throw win32Failure(ERROR_OPERATION_ABORTED, path);
    remembered.remember(temporary);
    h.h = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!h.ok() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!h.ok()) throw lastFailure(path);
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h.h, data, chunk, &written, nullptr)) throw discardTemporary(temporary, path, &h);
    data += written;
    left -= written;
  }
  if (!::FlushFileBuffers(h.h) || !h.close()) throw discardTemporary(temporary, path, &h);
  return temporary;
}

}  // namespace

void WindowsFileSystem::writeFileAtomic(const std::string& path, std::string_view content,
                                        const std::function<void()>& beforeRename) {
  const std::wstring target = landingOf(nativeOf(path));
  const bool targetExists = checkReplaceableAt(target, path);
  RememberedTemporary remembered;
  const std::wstring temporary = writeTemporary(target, content, path, remembered);
  if (beforeRename) {
    try {
      beforeRename();
    } catch (...) {
      ::DeleteFileW(temporary.c_str());
      throw;
    }
  }
  if (!moveInto(temporary, target, targetExists)) throw discardTemporary(temporary, path);
}

void WindowsFileSystem::replaceKeepingBackup(const std::string& path, const TextWriter& write,
                                             const std::string& backup, const std::optional<FileIdentity>& original) {
  // The text whole first, as the writer makes it: nothing of the save is looked at before.
  std::string content;
  write([&](std::string_view piece) { content.append(piece); });
  const std::wstring target = landingOf(nativeOf(path));
  const std::wstring backupName = nativeOf(backup);
  // A project reached through a link keeps the copied backup beside the link.
  if (target != nativeOf(path) || !checkReplaceableAt(target, path))
    return FileSystem::replaceKeepingBackup(path, textOf(content), backup, original);
  if (sameFile(path, backup) || backupName == target) throw copyOntoItself(backup);
  checkReplaceable(backup);
  RememberedTemporary remembered;
  const std::wstring temporary = writeTemporary(target, content, path, remembered);
  if (original && identity(path) != original) {
    ::DeleteFileW(temporary.c_str());
    throw Failure(failure::kChangedOnDisk, Message(MessageId::FailChangedOnDisk).text(path), "FileSystem");
  }
  // The original is renamed to the backup's name, which it replaces, and the new file takes
  // the original's name, attributes and security: in one call.
  if (!::ReplaceFileW(target.c_str(), temporary.c_str(), backupName.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
    const DWORD err = ::GetLastError();
    // The original went to the backup's name, but the new file kept its temporary one: it
    // is put in place by a rename. Any other failure left both names as they were.
    if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return;
    ::SetLastError(err);
    throw discardTemporary(temporary, path);
  }
}

void WindowsFileSystem::copyThrough(const std::string& source, const std::string& destination) {
  const std::wstring src = nativeOf(source);
  const std::wstring dst = landingOf(nativeOf(destination));
  // CopyFileW keeps the times and attributes; copying to a new name beside the destination
  // first means that a copy broken off half-way never stands in the destination's place.
  RememberedTemporary remembered;
  std::wstring temporary;
  bool copied = false;
  for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
    temporary = temporaryBeside(dst);
    const temporary::Hold hold;
    if (hold.ending()) throw win32Failure(ERROR_OPERATION_ABORTED, destination);
    remembered.remember(temporary);
    copied = ::CopyFileW(src.c_str(), temporary.c_str(), TRUE) != 0;
    if (!copied && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!copied) throw lastFailure(destination);
  // The copy of a read-only source is read-only too; that must not stop the rename.
  const DWORD attributes = ::GetFileAttributesW(temporary.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(temporary.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  {
    // Through to the disk before the rename, as writeFileAtomic does.
    Handle h(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok() || !::FlushFileBuffers(h.h)) throw discardTemporary(temporary, destination, &h);
  }
  // MoveFileExW rather than ReplaceFileW: the copy takes the source's attributes, not those
  // of the file it replaces.
  if (!::MoveFileExW(temporary.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw discardTemporary(temporary, destination);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(dst.c_str(), attributes);
}

void WindowsFileSystem::makeBackup(const std::string& source, const std::string& destination) {
  auto sa = attributesOf(nativeOf(source));
  if (!sa || isDirectory(*sa)) throw notFound(source);
  if (sameFile(source, destination)) throw copyOntoItself(destination);
  checkReplaceable(destination);
  copyThrough(source, destination);
}

void WindowsFileSystem::copyFile(const std::string& source, const std::string& destination, bool overwrite) {
  auto sa = attributesOf(nativeOf(source));
  if (!sa || !isOrdinaryFile(sa->dwFileAttributes)) throw notFound(source);
  if (attributesOf(nativeOf(destination))) {
    if (sameFile(source, destination)) throw copyOntoItself(destination);
    if (!overwrite) throw win32Failure(ERROR_FILE_EXISTS, destination);
  }
  checkReplaceable(destination);
  copyThrough(source, destination);
}

namespace {

// Held by a byte-range lock far beyond the end of the file: other saves wait for it, while
// readers of the file's real bytes are not hindered (Windows locks are mandatory).
class WindowsFileLock final : public FileLock {
 public:
  explicit WindowsFileLock(HANDLE h) : m_handle(h) {}
  ~WindowsFileLock() override {
    OVERLAPPED at = kLockAt;
    ::UnlockFileEx(m_handle.h, 0, 1, 0, &at);
  }
  static constexpr OVERLAPPED kLockAt = [] {
    OVERLAPPED o{};
    o.OffsetHigh = 0x40000000;  // 2^62
    return o;
  }();

 private:
  Handle m_handle;
};

}  // namespace

std::unique_ptr<FileLock> WindowsFileSystem::lockForSave(const std::string& path) {
  const std::wstring native = landingOf(nativeOf(path));
  auto a = attributesOf(native);
  if (!a || isDirectory(*a)) return nullptr;
  HANDLE h = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw lastFailure(path);
  if (::GetFileType(h) != FILE_TYPE_DISK) {  // a device: refused by the checks after the lock
    ::CloseHandle(h);
    return nullptr;
  }
  auto lock = std::make_unique<WindowsFileLock>(h);
  OVERLAPPED at = WindowsFileLock::kLockAt;
  // Asked for again and again rather than waited for: a holder that never lets go must not
  // keep a batch run waiting for ever.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockPatienceMs);
  while (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    if (::GetLastError() != ERROR_LOCK_VIOLATION) throw lastFailure(path);
    if (std::chrono::steady_clock::now() >= giveUp)
      throw Failure(failure::kBusy, Message(MessageId::FailLockedByAnother).text(path), "FileSystem");
    ::Sleep(5);
    at = WindowsFileLock::kLockAt;
  }
  return lock;
}

void WindowsFileSystem::createDirectory(const std::string& path) {
  std::wstring native = nativeOf(path);
  while (native.size() > 1 && native.back() == L'\\') native.pop_back();
  if (!::CreateDirectoryW(native.c_str(), nullptr)) throw lastFailure(path);
}

void WindowsFileSystem::deleteFile(const std::string& path) {
  const std::wstring native = nativeOf(path);
  auto a = attributesOf(native);
  if (!a) throw notFound(path);
  if (isDirectory(*a)) throw directoryGiven(path);
  if (!::DeleteFileW(native.c_str())) throw lastFailure(path);
}

namespace {

// The volume and file number of what a name leads to (links followed): the identity by which
// a walk sees a directory again.
bool identityOf(const std::wstring& native, std::uint64_t& device, std::uint64_t& index) {
  Handle h(openForIdentity(native));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.ok() || !::GetFileInformationByHandle(h.h, &info)) return false;
  device = info.dwVolumeSerialNumber;
  index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

DirectoryListing WindowsFileSystem::listDirectory(const std::string& path) {
  std::wstring dir = nativeOf(path);
  if (dir.empty()) dir = L".";
  auto a = attributesOf(dir);
  if (!a) throw lastFailure(path);
  if (!isDirectory(*a)) throw win32Failure(ERROR_DIRECTORY, path);
  if (dir.back() != L'\\') dir += L'\\';
  DirectoryListing listing;
  identityOf(dir, listing.device, listing.inode);
  WIN32_FIND_DATAW data;
  HANDLE search = ::FindFirstFileExW((dir + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return listing;
    throw lastFailure(path);
  }
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    DirectoryEntry entry;
    auto converted = projectOf(name);
    entry.nameFits = converted.has_value();
    entry.name = converted ? std::move(*converted) : utf8Of(name);
    entry.hidden = (data.dwFileAttributes & kInvisible) != 0;
    entry.symlink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                    (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    const std::wstring full = dir + name;
    if (entry.symlink) {
      // Judged by what the link leads to; a dangling one stays Other.
      const std::wstring target = landingOf(full);
      auto targetAttributes = target != full ? attributesOf(target) : std::nullopt;
      if (targetAttributes) entry.kind = isDirectory(*targetAttributes) ? EntryKind::Directory : EntryKind::File;
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      entry.kind = EntryKind::Directory;
    } else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) {
      entry.kind = EntryKind::File;
    }
    if (entry.kind == EntryKind::Directory) identityOf(full, entry.device, entry.inode);
    listing.entries.push_back(std::move(entry));
  } while (::FindNextFileW(search, &data));
  const DWORD err = ::GetLastError();
  ::FindClose(search);
  if (err != ERROR_NO_MORE_FILES) throw win32Failure(err, path);
  return listing;
}

namespace {

// The name of the volume at a root such as "C:\" in the code page; the drive itself ("C:")
// when it has none or the code page cannot spell it.
std::string labelOfRoot(const std::wstring& root, const CodePage& codePage) {
  wchar_t name[MAX_PATH + 1] = {};
  // A drive without a medium would ask the user to insert one; the program never does.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  const bool read = ::GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
  ::SetErrorMode(oldMode);
  if (read && name[0]) {
    if (auto label = codePage.fromUtf8(utf8Of(name))) return *label;
  }
  std::wstring drive = root;
  while (!drive.empty() && drive.back() == L'\\') drive.pop_back();
  auto converted = codePage.fromUtf8(utf8Of(drive));
  return converted ? *converted : std::string();
}

}  // namespace

std::vector<Volume> WindowsFileSystem::volumes() {
  std::vector<Volume> result;
  const DWORD n = ::GetLogicalDriveStringsW(0, nullptr);
  std::wstring roots(n, L'\0');
  const DWORD written = ::GetLogicalDriveStringsW(n, roots.data());
  for (std::size_t i = 0; i < written && roots[i];) {
    const std::wstring root = roots.c_str() + i;
    i += root.size() + 1;
    auto project = projectOf(root);
    if (!project) continue;
    std::replace(project->begin(), project->end(), '\\', '/');
    result.push_back({*project, labelOfRoot(root, *m_codePage)});
  }
  return result;
}

std::string WindowsFileSystem::volumeLabel(const std::string& path) {
  const std::wstring native = nativeOf(path);
  if (native.empty()) return {};
  wchar_t root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(native.c_str(), root, MAX_PATH + 1)) return {};
  if (!attributesOf(root)) return {};
  return labelOfRoot(root, *m_codePage);
}

}  // namespace tamrel
