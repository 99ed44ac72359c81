// The characters that a path written into a project cannot hold: the writer puts a path
// between double quotes on one line, so a quote would end it early and a line break would
// start a new line of the project; other control characters are no part of any file name.
#pragma once

#include <string>
#include <string_view>

namespace tamrel {

// The first such character of text, named for a message ("символ \" (кавычка)"), in
// Windows-1251; empty when text has none.
std::string forbiddenPathCharacter(std::string_view text);

}  // namespace tamrel
