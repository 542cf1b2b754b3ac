// The values of the account's uninstall entry for Nestwork, in writing order. Free of <windows.h>.
#pragma once

#include "setup_paths.h"
#include "text.h"

namespace nestwork {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nestwork";

struct UninstallValue {
  const wchar_t* name;
  bool isNumber;  // a DWORD holding 1; otherwise a text value
  Text text;      // stored with its terminating NUL
};

List<UninstallValue> UninstallEntryValues(const SetupPaths& paths);

}  // namespace nestwork
