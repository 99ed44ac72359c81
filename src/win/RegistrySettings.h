// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings where Windows programs keep them: values under
// HKEY_CURRENT_USER\Software\Tamrel (lists as REG_MULTI_SZ, texts as REG_SZ, switches as
// REG_DWORD), read and written through the presentation layer's settings port.
#pragma once

#include <windows.h>

#include <string>

#include "Settings.h"

namespace tamrel::win {

class RegistrySettingsStore final : public presentation::SettingsStore {
 public:
  // The key under HKEY_CURRENT_USER ("Software\Tamrel" unless a test names its own).
  explicit RegistrySettingsStore(std::wstring subKey = L"Software\\Tamrel") : m_subKey(std::move(subKey)) {}
  std::optional<std::vector<std::string>> texts(std::string_view name) const override;
  void setTexts(std::string_view name, const std::vector<std::string>& values) override;
  std::optional<std::string> text(std::string_view name) const override;
  void setText(std::string_view name, const std::string& value) override;
  std::optional<bool> flag(std::string_view name) const override;
  void setFlag(std::string_view name, bool value) override;

 private:
  // The value's type and bytes; nothing when it is absent or unreadable.
  std::optional<std::wstring> read(std::string_view name, DWORD type) const;
  void write(std::string_view name, DWORD type, const void* data, DWORD bytes);
  std::wstring m_subKey;
};

}  // namespace tamrel::win
