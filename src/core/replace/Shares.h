// A drive letter and a network share that are one place (Z: mapped to \\srv\gis): a path in
// either spelling names the same file, so that a replacement, a check and a conversion of a
// whole archive can treat them as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/CodePages.h"

namespace tamrel {

struct Share {
  std::string drive;  // "Z:/"
  std::string unc;    // "//srv/gis/", with slashes and its closing one
};

// "Z:=\\srv\gis" (either slashes, with or without the closing one; the share has a server
// and a share name); nothing when the text has another form.
std::optional<Share> parseShare(std::string_view text);

// The same place in the other spelling, when path (either slashes) begins, ignoring case,
// with a drive or share of the list; nothing otherwise. The rest keeps its letters.
std::optional<std::string> otherSpelling(std::string_view path, const std::vector<Share>& shares,
                                         const CodePage& codePage);

}  // namespace tamrel
