/*
 * Locates the per-user state folder and replaces a file whole. The bytes go to a temporary file
 * beside the target, which is then renamed over it, so a write that fails part way leaves the old
 * file untouched. Failures are thrown as std::runtime_error, and file errors name the target, not
 * the temporary file.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/StateFolder.h"

namespace tamrel::state {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, DWORD err) {
  const std::u8string name = path.u8string();
  throw std::runtime_error(std::string(name.begin(), name.end()) + ": ошибка Windows " + std::to_string(err));
}

}  // namespace

std::filesystem::path folder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) throw std::runtime_error("не задана переменная LOCALAPPDATA");
  return std::filesystem::path(local) / L"Tamrel";
}

void writeDurably(const std::filesystem::path& path, std::string_view bytes, bool flush) {
  static std::atomic<unsigned> counter{0};
  // The target's own directory keeps the rename within one volume; the process id and counter keep
  // concurrent writers' names apart.
  const std::filesystem::path tmp =
      path.parent_path() /
      (L".~tmr" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp");
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(path, GetLastError());
  auto abandon = [&](DWORD err) {
    CloseHandle(h);
    DeleteFileW(tmp.c_str());
    fail(path, err);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    // WriteFile counts in a DWORD, so 3 GiB goes out as three chunks.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) abandon(GetLastError());
    done += written;
  }
  if (flush && !FlushFileBuffers(h)) abandon(GetLastError());
  // Opened without sharing, the file cannot be renamed until this handle is closed.
  CloseHandle(h);
  if (!MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0))) {
    // Taken first, since DeleteFileW may overwrite the last error.
    const DWORD err = GetLastError();
    DeleteFileW(tmp.c_str());
    fail(path, err);
  }
}

}  // namespace tamrel::state
