// SPDX-License-Identifier: GPL-3.0-or-later
#include "CopyProgressText.h"

#include <algorithm>

namespace tamrel::presentation {

// Fills the four numbers of the progress line from raw counters; after the last of 3 files,
// filesDone + 1 is 4 and is held at 3.
Message copyProgressMessage(int filesDone, int files, std::int64_t bytesDone, std::int64_t bytes) {
  constexpr std::int64_t kMiB = 1 << 20;
  const std::int64_t totalMiB = (bytes + kMiB / 2) / kMiB;
  return Message(MessageId::CopyProgress)
      .number(std::min(filesDone + 1, std::max(files, 1)))
      .number(files)
      .number(std::min(bytesDone / kMiB, totalMiB))
      .number(totalMiB);
}

}  // namespace tamrel::presentation
