// SPDX-License-Identifier: GPL-3.0-or-later
// Which file on disk a name stands for, so that a test sees whether a file was replaced by a
// new one or kept (a save that writes nothing must leave the very same file).
#pragma once

#include <filesystem>
#include <string>

namespace tamrel::test {

// The volume and the file's number on it; empty when nothing is there.
std::string fileIdentity(const std::filesystem::path& path);

}  // namespace tamrel::test
