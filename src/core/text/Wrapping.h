// SPDX-License-Identifier: GPL-3.0-or-later
// Long unbroken runs of a message (a path of hundreds of characters) broken into lines that
// a box can show: a box wraps its text at spaces only, and such a run would reach past the
// screen's edge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrel {

// The UTF-8 text with a line break put into every run of more than `width` characters
// without a space or line break: after the last "/" or "\" that leaves at most `width`
// characters on the line, or after `width` characters where there is none. Everything
// else stays as it is.
std::string breakLongRuns(std::string_view utf8, std::size_t width = 80);

}  // namespace tamrel
