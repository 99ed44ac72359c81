// SPDX-License-Identifier: GPL-3.0-or-later
// The failure that primitives raise: a number, a description and the name of its source.
// Each routine catches it at its own level and applies its own style (skip and go on,
// message and stop, or a plain false).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "text/Messages.h"

namespace tamrel {

struct Failure : std::runtime_error {
  int number;
  std::string description;  // Windows-1251
  std::string source;
  // The catalog's name of the description, when the program made it: a box that shows the
  // failure then shows it in the box's language.
  std::shared_ptr<const Message> message;

  Failure(int num, std::string desc, std::string src = "Tamrel")
      : std::runtime_error(desc), number(num), description(std::move(desc)), source(std::move(src)) {}
  Failure(int num, const Message& desc, std::string src = "Tamrel")
      : Failure(num, desc.bytes(), std::move(src)) {
    message = std::make_shared<const Message>(desc);
  }
};

// Numbers of the failures that the program raises itself.
namespace failure {
inline constexpr int kOverflow = 6;          // a 16-bit counter or position went past 32,767
inline constexpr int kSubscript = 9;         // a table entry or grid row that is not there
inline constexpr int kInvalidCall = 5;       // an argument outside what a routine accepts
inline constexpr int kFileNotFound = 53;
inline constexpr int kInputPastEnd = 62;     // a line read past the end of a file
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kIoError = 57;
inline constexpr int kChangedOnDisk = 1001;  // the project changed on disk since it was read
inline constexpr int kBusy = 1002;           // another program held the file's save lock too long
inline constexpr int kDialogCancel = 32755;
inline constexpr int kDuplicateKey = 35602;
}  // namespace failure

// Signed 16-bit whole numbers, the width of every counter and position of the program.
inline constexpr int kMax16 = 32767;

Failure overflowFailure();

}  // namespace tamrel
