// The program's own state on this machine (the journal of runs): the user's state folder,
// $XDG_STATE_HOME/tamrel (~/.local/state/tamrel when unset) on POSIX systems and
// %LOCALAPPDATA%\Tamrel on Windows, and a whole-or-nothing write of a file there.
#pragma once

#include <filesystem>
#include <string_view>

namespace tamrel::state {

// The folder; fails (std::runtime_error) when the environment names no home for it.
std::filesystem::path folder();

// Writes bytes to path whole or not at all: a temporary file beside it, flushed to disk (unless
// flush is false: a copy that is kept elsewhere too), then renamed over path (and the directory
// flushed where the system has that). Fails with std::runtime_error naming the file and the
// reason; a failed write leaves path as it was.
void writeDurably(const std::filesystem::path& path, std::string_view bytes, bool flush = true);

}  // namespace tamrel::state
