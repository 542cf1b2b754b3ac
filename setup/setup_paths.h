// Paths and names the setup program derives from Windows' answers; free of <windows.h> so it builds natively.
#pragma once

#include "text.h"

namespace nestwork {

// The install folder and the two program files inside it.
struct SetupPaths {
  Text installFolder;
  Text launcherPath;
  Text uninstallerPath;
};

// Built even from an empty folder, for the window's path label: the result is then relative to the
// current drive's root, which is why both sequences refuse to run without a local app data folder.
SetupPaths PathsFromLocalAppData(const Text& localAppData);

Text ProfileFolder(const Text& installFolder);

// Where a running uninstaller moves itself so that the install folder can go.
Text TempUninstallerPath(const Text& localAppData);

// Characters after the last "\" or "/"; the whole text when it holds neither.
Text FileNamePart(const Text& path);

// A path in double quotes, as the uninstall command wants it.
Text Quoted(const Text& path);

}  // namespace nestwork
