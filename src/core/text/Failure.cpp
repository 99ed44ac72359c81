// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/Failure.h"

#include "text/CodePage.h"

namespace tamrel {

// Only builds the failure, number 6 with its catalog message; throwing is the caller's part.
Failure overflowFailure() { return Failure(failure::kOverflow, Message(MessageId::FailOverflow)); }

}  // namespace tamrel
