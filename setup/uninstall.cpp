// The uninstall sequence: everything the install wrote goes, except the profile folder with the saved plans.
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "setup_app.h"
#include "texts.h"
#include "uninstall_entry.h"

namespace nestwork {
namespace {

constexpr wchar_t kAppFolderName[] = L"\\app";

// Without a local app data folder the install folder would lie at the root of the current drive.
bool LocalAppDataKnown(const std::wstring& freshQuery) {
  return !freshQuery.empty() && g_setup.paths.installFolder != PathsFromLocalAppData(std::wstring()).installFolder;
}

void DeleteShortcuts() {
  const std::wstring programs = StartMenuProgramsFolder();
  if (!programs.empty()) DeleteFileW((programs + kShortcutFileName).c_str());
  const std::wstring desktop = KnownFolderPath(FOLDERID_Desktop);
  if (!desktop.empty()) DeleteFileW((desktop + kShortcutFileName).c_str());
}

void RemoveAppFolder() {
  // Whatever cannot be removed (a file in use) stays.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(g_setup.paths.installFolder + kAppFolderName), ignored);
}

// A running program cannot delete its own file: it moves out of the install folder and leaves its
// deletion to the next restart.
void MoveOwnFileAway(const std::wstring& ownPath, const std::wstring& localAppData) {
  const std::wstring tempPath = TempUninstallerPath(localAppData);
  DeleteFileW(tempPath.c_str());
  if (MoveFileW(ownPath.c_str(), tempPath.c_str())) {
    MoveFileExW(tempPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  } else {
    MoveFileExW(ownPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

}  // namespace

bool RunUninstallSequence() {
  const std::wstring localAppData = KnownFolderPath(FOLDERID_LocalAppData);
  if (!LocalAppDataKnown(localAppData)) {
    SetStatus(kNoLocalAppDataUninstall, kMutedColour);
    return false;
  }
  SetStatus(kRemoving, kMutedColour);
  const std::wstring ownPath = OwnProgramPath();
  DeleteShortcuts();
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  RemoveAppFolder();
  DeleteFileW(g_setup.paths.launcherPath.c_str());
  if (!ownPath.empty()) MoveOwnFileAway(ownPath, localAppData);
  // Succeeds only when nothing is left in it, which keeps a profile folder and its parent.
  RemoveDirectoryW(g_setup.paths.installFolder.c_str());
  SetStatus(RemovedText(ProfileFolder(g_setup.paths.installFolder)), kNormalColour);
  return true;
}

}  // namespace nestwork
