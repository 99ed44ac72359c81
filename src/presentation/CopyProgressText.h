// SPDX-License-Identifier: GPL-3.0-or-later
// The line under the copy progress bar: which file of how many, and how many megabytes of how
// many have been copied, the same in every window.
#pragma once

#include <cstdint>

#include "text/Messages.h"

namespace tamrel::presentation {

// The file being copied counts as begun (the first is 1, never past the last); the megabytes
// are rounded to the nearest, the ones done never shown above the total.
Message copyProgressMessage(int filesDone, int files, std::int64_t bytesDone, std::int64_t bytes);

}  // namespace tamrel::presentation
