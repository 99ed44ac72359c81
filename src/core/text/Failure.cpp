#include "text/Failure.h"

#include "text/CodePage.h"

namespace tamrel {

Failure overflowFailure() { return Failure(failure::kOverflow, cp1251::ru("Переполнение")); }

}  // namespace tamrel
