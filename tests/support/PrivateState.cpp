// Every test program keeps the program's state folder (the journal of runs) in a temporary
// directory of its own, made on the first run of a command and removed when the test
// program ends: no test writes into the user's real home folder.
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>

#include "RunCommand.h"

namespace tamrel::test {

namespace {

std::filesystem::path g_current;

void pointAt(const std::filesystem::path& folder) {
  g_current = folder;
#ifdef _WIN32
  _wputenv_s(L"LOCALAPPDATA", folder.c_str());
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", folder.c_str());
#else
  ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
#endif
}

struct PrivateState {
  std::filesystem::path root;
  PrivateState() {
    std::random_device random;
    root = std::filesystem::temp_directory_path() / ("tamrel-state-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root);
    // A test that runs the program as another user (a dropped root) lets it keep its journal here too.
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::all | std::filesystem::perms::sticky_bit, ec);
    pointAt(root);
  }
  ~PrivateState() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

}  // namespace

const std::filesystem::path& privateStateFolder() {
  static PrivateState state;
  return state.root;
}

std::filesystem::path journalFolder() {
  privateStateFolder();
#ifdef _WIN32
  return g_current / "Tamrel" / "journal";
#else
  return g_current / "tamrel" / "journal";
#endif
}

ScopedStateFolder::ScopedStateFolder(const std::filesystem::path& folder) {
  privateStateFolder();
  pointAt(folder);
}

ScopedStateFolder::~ScopedStateFolder() { pointAt(privateStateFolder()); }

}  // namespace tamrel::test
