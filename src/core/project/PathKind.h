// SPDX-License-Identifier: GPL-3.0-or-later
// What a path of the project names, told by its form, as a check lists it: an extension
// (a last name ending in ".avx"), a directory (a closing separator, a last name without a dot
// as a work directory or a coverage is written, or a variable alone such as "$HOME"), or a
// data file.
#pragma once

#include <string_view>

namespace tamrel {

class CodePage;

enum class PathKind { Data, Directory, Extension };

PathKind pathKind(std::string_view path, const CodePage& codePage);

// Whether the entry names an extension (its file name ends in ".avx", any case).
bool isExtensionPath(std::string_view path, const CodePage& codePage);

}  // namespace tamrel
