// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files being written, removed when the console ends the program: Ctrl+C,
// Ctrl+Break, a closed console window, a logoff or shutdown. Windows runs the console's
// handler on a thread of its own, so it may take a lock and call the file API.
#include <windows.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/TemporaryFiles.h"

namespace tamrel::temporary {
namespace {

std::mutex g_lock;
// Held shared by every Hold, taken whole by the handler before its removal: a creation or a
// save's rename under a Hold ends before the files are removed.
std::shared_mutex g_holds;
bool g_ending = false;  // under g_holds
std::vector<std::wstring>& slots() {
  static std::vector<std::wstring> names;  // an empty name is a free slot
  return names;
}

std::wstring wideOf(const char* utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
  if (!wide.empty()) wide.pop_back();
  return wide;
}

BOOL WINAPI onConsoleEnd(DWORD) {
  std::unique_lock<std::shared_mutex> holds(g_holds);
  g_ending = true;
  std::lock_guard<std::mutex> hold(g_lock);
  for (const std::wstring& name : slots())
    if (!name.empty()) ::DeleteFileW(name.c_str());
  // Not handled: the default handler ends the program as it would have.
  return FALSE;
}

}  // namespace

// The native path comes in UTF-8, as the Windows file system layer gives it.
int remember(const char* nativePath) {
  std::wstring name = wideOf(nativePath);
  if (name.empty()) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  auto& names = slots();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].empty()) {
      names[i] = std::move(name);
      return static_cast<int>(i);
    }
  names.push_back(std::move(name));
  return static_cast<int>(names.size() - 1);
}

void forget(int slot) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto& names = slots();
  if (slot >= 0 && static_cast<std::size_t>(slot) < names.size()) names[static_cast<std::size_t>(slot)].clear();
}

Hold::Hold() { g_holds.lock_shared(); }
Hold::~Hold() { g_holds.unlock_shared(); }
bool Hold::ending() const { return g_ending; }

void removeOnSignals() { ::SetConsoleCtrlHandler(onConsoleEnd, TRUE); }

}  // namespace tamrel::temporary
