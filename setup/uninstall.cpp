// The uninstall sequence: everything the install wrote goes, except the profile folder with the saved plans.
// What cannot go yet (a program in use) is left for deletion at the next start of Windows, so that the
// closing text holds.
#include <windows.h>
#include <shlobj.h>

#include "product.h"
#include "registration.h"
#include "setup_app.h"
#include "staged_files.h"
#include "texts.h"
#include "uninstall_entry.h"

namespace nestwork {
namespace {

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// A folder is removed at the next start of Windows only if it is empty by then. True when it is left.
bool RemoveFolderOrLeaveForRestart(const Text& folder) {
  if (RemoveDirectoryW(folder.c_str())) return false;
  LeaveForRestart(folder);
  return true;
}

// Removes a file, or a folder with everything in it. A link (a junction or symbolic link, shown as a
// reparse point) is removed itself and never followed: the standard library's recursive removal
// follows folder links here and would empty folders far outside the install folder. Whatever cannot
// be removed (a file in use) is left for the next start of Windows, and the rest still goes. True when
// anything is left for then.
bool RemoveTree(const Text& path, const Text& installFolder) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteOrLeaveForRestart(path, installFolder);
  bool left = false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    const OwnedFind search(FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (search.valid()) {
      do {
        if (!IsDotEntry(entry.cFileName)) left |= RemoveTree(path + L"\\" + entry.cFileName, installFolder);
      } while (FindNextFileW(search.get(), &entry));
    }
  }
  return RemoveFolderOrLeaveForRestart(path) || left;
}

// A running program cannot delete its own file: it moves out of the install folder and leaves its
// deletion to the next restart. A read-only copy loses the attribute first, so that it can go then.
void MoveOwnFileAway(const Text& ownPath, const Text& localAppData) {
  const Text tempPath = TempUninstallerPath(localAppData);
  ClearReadOnly(ownPath, GetFileAttributesW(ownPath.c_str()));
  DeleteFileW(tempPath.c_str());
  // MoveFileW's own move: a copy and delete when the folders lie on different drives.
  if (MoveFileExW(ownPath.c_str(), tempPath.c_str(), MOVEFILE_COPY_ALLOWED)) {
    LeaveForRestart(tempPath);
  } else {
    LeaveForRestart(ownPath);
  }
}

}  // namespace

bool RunUninstallSequence(const SetupContext& context, StatusLabel& status) {
  // Without a local app data folder the install folder would lie at the root of the current drive.
  if (context.localAppData.empty()) {
    status.ShowMuted(kNoLocalAppDataUninstall);
    return false;
  }
  const SetupPaths& paths = context.paths;
  status.ShowMuted(kRemoving);
  DeleteShortcuts();
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  bool leftForRestart = RemoveTree(paths.installFolder + kAppFolderSuffix, paths.installFolder);
  leftForRestart |= DeleteOrLeaveForRestart(paths.launcherPath, paths.installFolder);
  if (!context.ownProgramPath.empty()) MoveOwnFileAway(context.ownProgramPath, context.localAppData);
  // Succeeds only when nothing is left in it, which keeps a profile folder and its parent. Files left
  // for the restart take the folder with them then, unless a profile folder keeps it.
  if (leftForRestart) {
    RemoveFolderOrLeaveForRestart(paths.installFolder);
  } else {
    RemoveDirectoryW(paths.installFolder.c_str());
  }
  status.Show(RemovedText(ProfileFolder(paths.installFolder)).c_str(), kNormalColour);
  return true;
}

}  // namespace nestwork
