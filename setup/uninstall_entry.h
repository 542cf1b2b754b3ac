// The values of the account's uninstall entry for Nestwork, in writing order. Free of <windows.h>.
#pragma once

#include "nestwork_version.h"
#include "product.h"
#include "setup_paths.h"
#include "switches.h"
#include "text.h"

namespace nestwork {

inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nestwork";

// Calls write(name, text) for each value in writing order: seven texts, stored with their terminating NUL,
// then the two numbers, whose text is null (a DWORD holding 1).
template <typename Write>
void ForEachUninstallValue(const SetupPaths& paths, Write write) {
  const Text uninstallCommand = Quoted(paths.uninstallerPath);
  const Text quietUninstallCommand = uninstallCommand + L" " + kSilentSwitch;
  write(L"DisplayName", kProductName);
  write(L"DisplayVersion", L"" NESTWORK_VERSION_TEXT);
  write(L"Publisher", kCompanyName);
  write(L"InstallLocation", paths.installFolder.c_str());
  write(L"DisplayIcon", paths.launcherPath.c_str());
  write(L"UninstallString", uninstallCommand.c_str());
  write(L"QuietUninstallString", quietUninstallCommand.c_str());
  write(L"NoModify", nullptr);
  write(L"NoRepair", nullptr);
}

}  // namespace nestwork
