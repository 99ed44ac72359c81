// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings in the program's settings file (QSettings, organisation "Tamrel",
// application "tamrel": ~/.config/Tamrel/tamrel.conf on Linux). Each read and write opens the
// file anew, so that a test that points QSettings elsewhere is seen at once.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

#include "Settings.h"

namespace tamrel::gui {

class QtSettingsStore final : public presentation::SettingsStore {
 public:
  std::optional<std::vector<std::string>> texts(std::string_view name) const override;
  void setTexts(std::string_view name, const std::vector<std::string>& values) override;
  std::optional<std::string> text(std::string_view name) const override;
  void setText(std::string_view name, const std::string& value) override;
  std::optional<bool> flag(std::string_view name) const override;
  void setFlag(std::string_view name, bool value) override;
};

// The window's settings over that store.
presentation::Settings& windowSettings();

// Lists of texts between the settings (UTF-8) and the widgets.
QStringList qStrings(const std::vector<std::string>& texts);
std::vector<std::string> utf8Strings(const QStringList& texts);

}  // namespace tamrel::gui
