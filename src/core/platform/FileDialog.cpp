/*
 * Makes the Russian cancellation text through cp1251::ru, returned by value.
 */
#include "platform/FileDialog.h"

#include "text/CodePage.h"

namespace tamrel {

std::string dialogCancelText() { return cp1251::ru("Выбрана отмена"); }

}  // namespace tamrel
