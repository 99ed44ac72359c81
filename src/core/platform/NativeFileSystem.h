// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of the machine the program was built for: the one place that chooses
// between the POSIX and the Windows implementation, so that the front ends and the tests
// name one type.
#pragma once

#ifdef _WIN32
#include "platform/WindowsFileSystem.h"
namespace tamrel {
using NativeFileSystem = WindowsFileSystem;
}
#else
#include "platform/PosixFileSystem.h"
namespace tamrel {
using NativeFileSystem = PosixFileSystem;
}
#endif
