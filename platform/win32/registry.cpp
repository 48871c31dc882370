// The settings store of the Win32 platform: the registry key and value name
// that the program gives ("Software\Vemora", "Path"), read from
// HKEY_CURRENT_USER first and then from HKEY_LOCAL_MACHINE, written to
// HKEY_CURRENT_USER. An ordinary user cannot write HKEY_LOCAL_MACHINE, so a
// value written there would never be remembered; a machine-wide value that an
// administrator has set still serves until the user has a value of their own.

#include <cstring>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

// The stored text, or false when the root has no such string value.
bool ReadValue(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring* text) {
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  if (RegGetValueW(root, key.c_str(), name.c_str(), flags, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return false;
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(root, key.c_str(), name.c_str(), flags, nullptr, value.data(), &bytes) !=
      ERROR_SUCCESS)
    return false;
  value.resize(wcsnlen(value.c_str(), value.size()));
  *text = std::move(value);
  return true;
}

}  // namespace

int RegReadString(int /*root*/, const char* key, const char* valueName, char* buffer,
                  int bufferSize, int* realSize) {
  const std::wstring k = win32::Wide(key), name = win32::Wide(valueName);
  std::wstring text;
  if (!ReadValue(HKEY_CURRENT_USER, k, name, &text) &&
      !ReadValue(HKEY_LOCAL_MACHINE, k, name, &text))
    return PLAT_ERR_FAILED;
  const std::string utf8 = win32::Utf8(text);
  const int stored = static_cast<int>(utf8.size()) + 1;  // with its terminating null
  if (realSize) *realSize = stored;
  if (!buffer) return PLAT_OK;
  if (stored > bufferSize) return PLAT_ERR_FAILED;
  std::memcpy(buffer, utf8.data(), utf8.size());
  buffer[utf8.size()] = '\0';
  return PLAT_OK;
}

int RegWriteString(int /*root*/, const char* key, const char* valueName, const char* text) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return PLAT_ERR_FAILED;
  const std::wstring value = win32::Wide(text);
  const LONG result = RegSetValueExW(opened, win32::Wide(valueName).c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return result == ERROR_SUCCESS ? PLAT_OK : PLAT_ERR_FAILED;
}
