// Paths and names the setup program derives from Windows' answers; free of <windows.h> so it builds natively.
#pragma once

#include <string>

namespace nestwork {

// The install folder and the two program files inside it.
struct SetupPaths {
  std::wstring installFolder;
  std::wstring launcherPath;
  std::wstring uninstallerPath;
};

// Built even from an empty folder, for the window's path label: the result is then relative to the
// current drive's root, which is why both sequences refuse to run without a local app data folder.
SetupPaths PathsFromLocalAppData(const std::wstring& localAppData);

std::wstring ProfileFolder(const std::wstring& installFolder);

// Where a running uninstaller moves itself so that the install folder can go.
std::wstring TempUninstallerPath(const std::wstring& localAppData);

// Characters after the last "\" or "/"; the whole text when it holds neither.
std::wstring FileNamePart(const std::wstring& path);

// A path in double quotes, as the uninstall command wants it.
std::wstring Quoted(const std::wstring& path);

}  // namespace nestwork
