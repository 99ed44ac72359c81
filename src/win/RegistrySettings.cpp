// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegistrySettings.h"

#include "WinText.h"

namespace tamrel::win {

// Stores lists, texts and switches as values under one registry key of the current user. Lists and
// texts are fetched through read, which returns the raw UTF-16 with its closing NULs for the
// callers to split or trim, while a switch is read directly as a DWORD. The setters all go through
// write, which opens and closes the key within the call. A value that is absent, of another type
// or unreadable comes back as nothing, so a caller can tell it from an empty text or a false
// switch.
std::optional<std::wstring> RegistrySettingsStore::read(std::string_view name, DWORD type) const {
  const std::wstring value = wide(name);
  DWORD found = 0, bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, m_subKey.c_str(), value.c_str(), RRF_RT_ANY, &found, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      found != type)
    return std::nullopt;
  // One character more than reported leaves room for a terminator the call may add: 10 bytes give
  // 6 characters, so 12 bytes are offered.
  std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, m_subKey.c_str(), value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &found, data.data(),
                   &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // The second call has set bytes to what it really copied, so the spare room goes.
  data.resize(bytes / sizeof(wchar_t));
  return data;
}

void RegistrySettingsStore::write(std::string_view name, DWORD type, const void* data, DWORD bytes) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;  // a store that cannot be written loses the value, as a settings file would
  RegSetValueExW(key, wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
  RegCloseKey(key);
}

std::optional<std::vector<std::string>> RegistrySettingsStore::texts(std::string_view name) const {
  const auto data = read(name, REG_MULTI_SZ);
  if (!data) return std::nullopt;
  // NUL-separated texts, closed by an empty one.
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start < data->size()) {
    const std::size_t end = data->find(L'\0', start);
    // For "A", NUL, "B", NUL, NUL the starts are 0, 2 and 4, and the empty piece at 4 ends the
    // list. Data without a closing NUL still yields its last piece.
    const std::wstring_view one(data->data() + start, (end == std::wstring::npos ? data->size() : end) - start);
    if (one.empty()) break;
    values.push_back(utf8(one));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return values;
}

void RegistrySettingsStore::setTexts(std::string_view name, const std::vector<std::string>& values) {
  std::wstring data;
  for (const std::string& value : values) {
    // An empty text would end the list early: it is left out, as a list of names has none.
    if (value.empty()) continue;
    data += wide(value);
    data.push_back(L'\0');
  }
  // With no values this lone NUL is all that is written, and texts reads it back as an empty list.
  data.push_back(L'\0');
  write(name, REG_MULTI_SZ, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

std::optional<std::string> RegistrySettingsStore::text(std::string_view name) const {
  auto data = read(name, REG_SZ);
  if (!data) return std::nullopt;
  while (!data->empty() && data->back() == L'\0') data->pop_back();
  return utf8(*data);
}

void RegistrySettingsStore::setText(std::string_view name, const std::string& value) {
  const std::wstring data = wide(value);
  // The size counts the terminator: "abc" takes 8 bytes.
  write(name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

std::optional<bool> RegistrySettingsStore::flag(std::string_view name) const {
  DWORD value = 0, bytes = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, m_subKey.c_str(), wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &value, &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value != 0;
}

void RegistrySettingsStore::setFlag(std::string_view name, bool value) {
  const DWORD data = value ? 1 : 0;
  write(name, REG_DWORD, &data, sizeof data);
}

}  // namespace tamrel::win
