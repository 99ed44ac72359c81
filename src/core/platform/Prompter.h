// SPDX-License-Identifier: GPL-3.0-or-later
// A message box: a named message (text and title), buttons and icon in, the pressed button
// out. The window shows a real box in its language, the command line writes a line on stderr
// and answers by its flags and the message's name, tests answer from a script and record
// what was asked.
#pragma once

#include <string>

#include "text/Messages.h"

namespace tamrel {

enum class Buttons { Ok, YesNo, AbortRetryIgnore };
enum class Icon { None, Exclamation, Stop };
enum class Answer { Ok, Yes, No, Abort, Retry, Ignore };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // The message's title names the box's title; MessageId::TitleApp is the application's.
  virtual Answer ask(const Message& message, Buttons buttons, Icon icon) = 0;

  void tell(const Message& message, Icon icon = Icon::None) { ask(message, Buttons::Ok, icon); }
};

inline constexpr const char* kAppTitle = "Tamrel";

}  // namespace tamrel
