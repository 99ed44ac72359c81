// SPDX-License-Identifier: GPL-3.0-or-later
// The shared open and save dialog: one instance whose settings persist between uses, so that
// a command that sets none of its own sees what the last use left.
#pragma once

#include <optional>
#include <string>

#include "text/Messages.h"

namespace tamrel {

struct FileDialogSettings {
  // The title and the filter as bytes (Windows-1251, the project's texts in their own bytes),
  // and the catalog's text they came from, which a window shows in its language.
  std::string title;
  std::optional<Message> titleText;
  std::optional<Message> filterText;
  void setTitle(const Message& text) {
    title = text.bytes();
    titleText = text;
  }
  void setFilter(const Message& text) {
    filter = text.bytes();
    filterText = text;
  }
  void setFilter(std::string bytes) {
    filter = std::move(bytes);
    filterText.reset();
  }
  // Description and pattern pairs separated by "|", for example "Text(*.txt)|*.txt".
  std::string filter = "\xCF\xF0\xEE\xE5\xEA\xF2 *.APR|*.apr|All Files*.*|*.*";  // "Проект *.APR|..."
  std::string fileName;
  std::string initDir;
};

struct FileDialogResult {
  std::string fileName;   // full path
  std::string fileTitle;  // the name without its directory
};

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  FileDialogSettings settings;
  // Nothing when the user cancelled. A chosen file becomes settings.fileName.
  virtual std::optional<FileDialogResult> showOpen() = 0;
  virtual std::optional<FileDialogResult> showSave() = 0;
};

}  // namespace tamrel
