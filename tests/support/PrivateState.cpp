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

struct PrivateState {
  std::filesystem::path root;
  PrivateState() {
    std::random_device random;
    root = std::filesystem::temp_directory_path() / ("tamrel-state-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root);
#ifdef _WIN32
    _wputenv_s(L"LOCALAPPDATA", root.c_str());
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", root.c_str());
#else
    ::setenv("XDG_STATE_HOME", root.c_str(), 1);
#endif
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
#ifdef _WIN32
  return privateStateFolder() / "Tamrel" / "journal";
#else
  return privateStateFolder() / "tamrel" / "journal";
#endif
}

}  // namespace tamrel::test
