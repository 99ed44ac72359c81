// SPDX-License-Identifier: GPL-3.0-or-later
// The program's licence as both programs' --version states it.
#pragma once

#include <string_view>

namespace tamrel {

inline constexpr std::string_view kLicenceNotice =
    "Copyright 2026 Tamrel developers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace tamrel
