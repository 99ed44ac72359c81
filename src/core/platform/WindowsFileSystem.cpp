#include "platform/WindowsFileSystem.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <random>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

// Every byte of the code page is one UTF-16 unit (its characters all lie in the BMP).
std::wstring wideOf(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (char c : bytes) wide += static_cast<wchar_t>(cp1251::toUnicode(static_cast<unsigned char>(c)));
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

// The system's own text for an error, in the code page where it fits.
std::string systemText(DWORD err) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  auto converted = WindowsFileSystem::projectOf(text);
  return converted && !converted->empty() ? *converted : "Win32 " + std::to_string(err);
}

Failure win32Failure(DWORD err, const std::string& what) {
  const std::string where = " (" + what + ")";
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return Failure(failure::kFileNotFound, cp1251::ru("Файл не найден") + where, "FileSystem");
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: case ERROR_DIRECTORY:
      return Failure(failure::kPathNotFound, cp1251::ru("Путь не найден") + where, "FileSystem");
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_WRITE_PROTECT:
      return Failure(failure::kPermissionDenied, cp1251::ru("Отказано в разрешении") + where, "FileSystem");
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS:
      return Failure(failure::kFileExists, cp1251::ru("Файл уже существует") + where, "FileSystem");
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
      return Failure(failure::kDiskFull, cp1251::ru("Диск заполнен") + where, "FileSystem");
    default:
      return Failure(failure::kIoError, cp1251::ru("Ошибка ввода/вывода: ") + systemText(err) + where, "FileSystem");
  }
}

Failure lastFailure(const std::string& what) { return win32Failure(::GetLastError(), what); }

Failure notFound(const std::string& path) {
  return Failure(failure::kFileNotFound, cp1251::ru("Файл не найден (") + path + ")", "FileSystem");
}

Failure readOnly(const std::string& path) {
  return Failure(failure::kPermissionDenied, cp1251::ru("Отказано в разрешении: файл только для чтения (") + path + ")",
                 "FileSystem");
}

Failure directoryGiven(const std::string& path) {
  return Failure(75, cp1251::ru("Ошибка доступа к пути/файлу: это каталог (") + path + ")", "FileSystem");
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

std::wstring baseOf(const std::wstring& native) {
  const auto p = native.find_last_of(L'\\');
  return p == std::wstring::npos ? native : native.substr(p + 1);
}

// A name beside target that no other file has yet, for the new content before it takes the
// target's place; the caller creates it with CREATE_NEW so that a race only retries.
std::wstring temporaryBeside(const std::wstring& target) {
  static std::mt19937 random{std::random_device{}()};
  return parentOf(target) + L"~" + baseOf(target) + L".tamrel-" + std::to_wstring(random() % 1000000u);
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

// Checks what may stand at the target before anything is written: a directory or a
// read-only file is refused.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> checkTarget(const std::wstring& native, const std::string& path) {
  auto a = attributesOf(native);
  if (a && isDirectory(*a)) throw directoryGiven(path);
  if (a && (a->dwFileAttributes & FILE_ATTRIBUTE_READONLY)) throw readOnly(path);
  return a;
}

}  // namespace

std::wstring WindowsFileSystem::nativeOf(const std::string& path) {
  std::wstring wide = wideOf(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

std::optional<std::string> WindowsFileSystem::projectOf(const std::wstring& native) {
  return cp1251::fromUtf8(utf8Of(native));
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
                  cp1251::ru("Путь не найден: имя текущего каталога не записывается в кодировке Windows-1251"),
                  "FileSystem");
  return *converted;
}

std::vector<std::string> WindowsFileSystem::find(const std::string& path, bool directoriesToo) {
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
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (data.dwFileAttributes & kInvisible) continue;
    if (directory && !directoriesToo) continue;
    // A name the code page cannot spell cannot be written into a project either.
    if (auto converted = projectOf(name)) found.push_back(*converted);
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  return found;
}

bool WindowsFileSystem::fileExists(const std::string& path) {
  auto a = attributesOf(nativeOf(path));
  return a && isOrdinaryFile(a->dwFileAttributes);
}

bool WindowsFileSystem::directoryExists(const std::string& path) {
  auto a = attributesOf(nativeOf(path));
  return a && isDirectory(*a);
}

bool WindowsFileSystem::sameFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& p, BY_HANDLE_FILE_INFORMATION& info) {
    // Opening with no access right reads the identity of files that may not be read.
    Handle h(::CreateFileW(nativeOf(p).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.ok() && ::GetFileInformationByHandle(h.h, &info);
  };
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identity(a, ia) || !identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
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

std::string WindowsFileSystem::readFile(const std::string& path) {
  const std::wstring native = nativeOf(path);
  auto a = attributesOf(native);
  if (!a || (a->dwFileAttributes & kInvisible)) throw notFound(path);
  if (isDirectory(*a)) throw directoryGiven(path);
  Handle h(openForReading(native));
  if (!h.ok()) throw lastFailure(path);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(lengthOf(*a)));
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
  const std::wstring native = nativeOf(path);
  auto a = attributesOf(native);
  if (!a || (a->dwFileAttributes & kInvisible)) throw notFound(path);
  if (isDirectory(*a)) throw directoryGiven(path);
  Handle h(openForReading(native));
  if (!h.ok()) throw lastFailure(path);
}

void WindowsFileSystem::writeFileAtomic(const std::string& path, std::string_view content) {
  const std::wstring target = nativeOf(path);
  const bool targetExists = checkTarget(target, path).has_value();
  std::wstring temporary;
  Handle h(INVALID_HANDLE_VALUE);
  for (int attempt = 0; attempt < 100 && !h.ok(); ++attempt) {
    temporary = temporaryBeside(target);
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
  if (!moveInto(temporary, target, targetExists)) throw discardTemporary(temporary, path);
}

void WindowsFileSystem::copyFile(const std::string& source, const std::string& destination, bool overwrite) {
  const std::wstring src = nativeOf(source);
  auto sa = attributesOf(src);
  if (!sa || !isOrdinaryFile(sa->dwFileAttributes)) throw notFound(source);
  const std::wstring dst = nativeOf(destination);
  if (attributesOf(dst)) {
    if (sameFile(source, destination))
      throw Failure(failure::kPermissionDenied,
                    cp1251::ru("Отказано в разрешении: файл нельзя скопировать сам в себя (") + destination + ")",
                    "FileSystem");
    if (!overwrite) throw win32Failure(ERROR_FILE_EXISTS, destination);
  }
  checkTarget(dst, destination);
  // CopyFileW keeps the times and attributes; copying to a new name beside the destination
  // first means that a copy broken off half-way never stands in the destination's place.
  std::wstring temporary;
  bool copied = false;
  for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
    temporary = temporaryBeside(dst);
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
  if (a->dwFileAttributes & FILE_ATTRIBUTE_READONLY) throw readOnly(path);
  if (!::DeleteFileW(native.c_str())) throw lastFailure(path);
}

namespace {

// The name of the volume at a root such as "C:\"; the drive itself ("C:") when it has none.
std::string labelOfRoot(const std::wstring& root) {
  wchar_t name[MAX_PATH + 1] = {};
  // A drive without a medium would ask the user to insert one; the program never does.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  const bool read = ::GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
  ::SetErrorMode(oldMode);
  if (read && name[0]) {
    if (auto label = WindowsFileSystem::projectOf(name)) return *label;
  }
  std::wstring drive = root;
  while (!drive.empty() && drive.back() == L'\\') drive.pop_back();
  auto converted = WindowsFileSystem::projectOf(drive);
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
    result.push_back({*project, labelOfRoot(root)});
  }
  return result;
}

std::string WindowsFileSystem::volumeLabel(const std::string& path) {
  const std::wstring native = nativeOf(path);
  if (native.empty()) return {};
  wchar_t root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(native.c_str(), root, MAX_PATH + 1)) return {};
  if (!attributesOf(root)) return {};
  return labelOfRoot(root);
}

}  // namespace tamrel
