// SPDX-License-Identifier: GPL-3.0-or-later
// A drive mapping as the command lines and the settings write it: LETTER:=DIR, the letter in
// either case ("c:=/mnt/c"). Both front ends read it here, so that they take and refuse the
// same values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

struct DriveMapping {
  char letter;
  std::string directory;  // as written, in the text's own encoding
};

// Nothing when the value has no letter, no ":=" after it or no directory.
inline std::optional<DriveMapping> parseDriveMapping(std::string_view value) {
  if (value.size() < 4 || value[1] != ':' || value[2] != '=') return std::nullopt;
  const char c = value[0];
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
  return DriveMapping{c, std::string(value.substr(3))};
}

}  // namespace tamrel
