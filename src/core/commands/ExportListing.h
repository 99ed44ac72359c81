// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of the project's tree, one line per node in the order the nodes were added:
// the short form with markers, or the full tab-separated table with types and existence.
#pragma once

#include <string>

namespace tamrel {

class Workspace;

// The bytes of the listing file: Windows-1251, every line ending with CR LF.
std::string exportListing(Workspace& workspace, bool fullForm);

}  // namespace tamrel
