// SPDX-License-Identifier: GPL-3.0-or-later
// The rules by which the program takes a path or a file name apart, closes and joins
// directories, and reads the keys of the tree's nodes, each written once. Where two commands
// have always differed (a name without a dot, a path without a separator, a loose or a strict
// file key), both rules are here under their own names, so that the difference is chosen, not
// copied. Texts are views into the argument: nothing is allocated but a returned string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/CodePages.h"

namespace tamrel {

// --- File names ------------------------------------------------------------------------
// The first dot separates a file's base from its type ("roads.shp.xml" is of type
// "shp.xml"): the tree's icons, the export's FileType, the chooser's filter and the file
// replacement read names that way. Copying a file's family uses the last dot instead.

// After the first "."; the whole name without one (the tree's icon, the export's FileType and
// its own target's extension).
std::string_view afterFirstDotOrName(std::string_view name);
// After the first "."; empty without one (the chooser's filter, the file replacement's type).
std::string_view afterFirstDot(std::string_view name);
// Before the first "."; the whole name without one (the file replacement's base name).
std::string_view beforeFirstDot(std::string_view name);
// Before the last "."; the whole name without one (the stem that copying a family keeps).
std::string_view stemBeforeLastDot(std::string_view name);

// --- Paths ------------------------------------------------------------------------------
// "\" and "/" both separate.

// The directory up to and including the last separator, and the name after it. A path
// without a separator is all directory and has no name, as DirName reads it (the tree, the
// copying of files).
struct DirectoryAndName {
  std::string_view directory;
  std::string_view name;
};
DirectoryAndName splitDirectoryAndName(std::string_view path);
// Where the name begins: after the last separator, 0 without one, so that a path without a
// separator is all name (the file replacement).
std::size_t nameStart(std::string_view path);
// The path up to the first "." of its name, and what follows that dot (empty without one):
// the file replacement's base and type of a whole path.
std::string_view pathBeforeFirstDotOfName(std::string_view path);
std::string_view pathAfterFirstDotOfName(std::string_view path);

// A closing "/" added to a non-empty text that ends in neither separator (the new-path box
// after a directory is chosen or typed); an empty text stays empty.
void addClosingSlash(std::string& dir);
// A closing "\" added unless the text already ends in a separator; an empty text becomes "\"
// (the directories of copying files, which keep the project's own separator).
std::string withClosingBackslash(std::string_view dir);
// Every closing separator taken off, but never the first character ("/" stays "/").
std::string withoutClosingSeparators(std::string_view path);

// Every "\" made "/", the form the table keeps paths in and the system reads.
void toSlashes(std::string& path);

// A native (POSIX) path against a base directory: an absolute path as it is, else the base,
// "/" and the path.
std::string nativeJoin(std::string_view base, std::string_view path);

// --- Node keys --------------------------------------------------------------------------
// The tree makes three kinds of key: "r" for the project, "d" and the upper-cased directory
// text for a directory, "f " and the entry's index for a file.

inline constexpr std::string_view kRootKey = "r";
std::string directoryKey(std::string_view directory, const CodePage& codePage);
std::string fileKey(int entryIndex);

enum class NodeKind { None, Root, Directory, File };
// The kind by the key's first letter in either case (the replace command, the export, the
// new-path box).
NodeKind nodeKindOf(std::string_view key);
// The kind by the key's first letter as the tree writes it: "r" exactly for the root, "d…",
// "f…" (node selection, the chooser, the command line's node search). The two agree on every
// key the tree makes.
NodeKind nodeKindExact(std::string_view key);

// The entry index of a file key as the tree writes it: "f ", then digits without a leading
// zero, at most ten of them; -1 for any other key.
std::int64_t fileKeyIndex(std::string_view key);
// The entry index a key carries read loosely, as the replace command reads it: any first
// letter, any number of spaces, digits (leading zeros allowed), below entryCount; -1 otherwise.
int looseFileKeyIndex(std::string_view key, std::size_t entryCount);

}  // namespace tamrel
