// The uninstall sequence: everything the install wrote goes, except the profile folder with the saved plans.
#include <windows.h>
#include <shlobj.h>

#include <string>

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

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (valid()) FindClose(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Removes a file, or a folder with everything in it. A link (a junction or symbolic link, shown as a
// reparse point) is removed itself and never followed: the standard library's recursive removal
// follows folder links here and would empty folders far outside the install folder. Whatever cannot
// be removed (a file in use) stays, and the rest still goes.
void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    const FindHandle search(FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (search.valid()) {
      do {
        if (!IsDotEntry(entry.cFileName)) RemoveTree(path + L"\\" + entry.cFileName);
      } while (FindNextFileW(search.get(), &entry));
    }
  }
  RemoveDirectoryW(path.c_str());
}

void RemoveAppFolder() {
  RemoveTree(g_setup.paths.installFolder + kAppFolderName);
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
