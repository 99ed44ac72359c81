// A message box: text, title, buttons and icon in, the pressed button out. The window shows
// a real box, the command line writes a line on stderr and answers by its flags, tests answer
// from a script and record what was asked.
#pragma once

#include <string>

namespace tamrel {

enum class Buttons { Ok, YesNo, AbortRetryIgnore };
enum class Icon { None, Exclamation, Stop };
enum class Answer { Ok, Yes, No, Abort, Retry, Ignore };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Texts are Windows-1251; an empty title shows the application's title "Tamrel".
  virtual Answer ask(const std::string& text, const std::string& title, Buttons buttons, Icon icon) = 0;

  void tell(const std::string& text, const std::string& title = {}, Icon icon = Icon::None) {
    ask(text, title, Buttons::Ok, icon);
  }
};

inline constexpr const char* kAppTitle = "Tamrel";

}  // namespace tamrel
