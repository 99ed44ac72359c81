# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 in its POSIX thread model (the
# one that std::thread and std::mutex need). Everything is linked statically, so that the one
# .exe runs on a clean Windows 10 or 11 without the compiler's DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMREL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libwinpthread too; the two others say it for the compiler's own runtimes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs built here run under Wine (ctest puts this in front of each test command).
find_program(TAMREL_WINE wine)
if(TAMREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAMREL_WINE})
endif()
