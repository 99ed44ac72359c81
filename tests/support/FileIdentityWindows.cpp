// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "FileIdentity.h"

namespace tamrel::test {

std::string fileIdentity(const std::filesystem::path& path) {
  // Access 0 suffices for querying metadata, and the backup flag lets directories be opened as
  // well.
  HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  // The result is kept so that the handle is closed before either return.
  const bool read = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  if (!read) return {};
  // Widened before the shift, since 32 bits cannot be shifted by 32.
  const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

}  // namespace tamrel::test
