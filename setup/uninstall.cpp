// The uninstall sequence: everything the install wrote goes, except the profile folder with the saved plans.
// What cannot go yet (a program in use, the running uninstaller itself) is named in a RunOnce value of the
// account, whose command Windows runs at the next sign-in, so that the closing text holds without
// administrator rights.
#include <windows.h>
#include <shlobj.h>

#include "cleanup_command.h"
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

// What an uninstall could not remove yet, for the cleanup command: files first, then folders innermost first.
struct Leftovers {
  List<Text> files;
  List<Text> folders;
};

// Removes a file, or a folder with everything in it. A link (a junction or symbolic link, shown as a
// reparse point) is removed itself and never followed: the standard library's recursive removal
// follows folder links here and would empty folders far outside the install folder. Whatever cannot
// be removed (a file in use) is set aside into the install folder and the rest still goes. True when
// anything is left.
bool RemoveTree(const Text& path, const Text& installFolder, Leftovers& left) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteOrSetAside(path, installFolder, left.files);
  bool leftAny = false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    const OwnedFind search(FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (search.valid()) {
      do {
        if (!IsDotEntry(entry.cFileName)) leftAny |= RemoveTree(path + L"\\" + entry.cFileName, installFolder, left);
      } while (FindNextFileW(search.get(), &entry));
    }
  }
  if (RemoveDirectoryW(path.c_str())) return leftAny;
  left.folders.Add(Text(path));
  return true;
}

// A running program cannot delete its own file: it moves out of the install folder, and the cleanup
// command deletes it. A read-only copy loses the attribute first, so that it can go then.
void MoveOwnFileAway(const Text& ownPath, const Text& localAppData, Leftovers& left) {
  const Text tempPath = TempUninstallerPath(localAppData);
  ClearReadOnly(ownPath, GetFileAttributesW(ownPath.c_str()));
  DeleteFileW(tempPath.c_str());
  // MoveFileW's own move: a copy and delete when the folders lie on different drives.
  left.files.Add(MoveFileExW(ownPath.c_str(), tempPath.c_str(), MOVEFILE_COPY_ALLOWED) ? Text(tempPath) : Text(ownPath));
}

Text CommandProcessor() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return Text();
  return Text(folder, length) + L"\\cmd.exe";
}

// The RunOnce value, replacing one an earlier uninstall left; none when nothing can be named.
void LeaveCleanupCommand(const Leftovers& left) {
  const Text processor = CommandProcessor();
  const Text command = processor.empty() ? Text() : CleanupCommand(processor, left.files, left.folders);
  if (command.empty()) return;
  OwnedKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunOnceKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      key.receive(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(key.get(), kRunOnceValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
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
  Leftovers left;
  RemoveTree(paths.installFolder + kAppFolderSuffix, paths.installFolder, left);
  DeleteLeftovers(paths.installFolder);
  DeleteOrSetAside(paths.launcherPath, paths.installFolder, left.files);
  if (!context.ownProgramPath.empty()) MoveOwnFileAway(context.ownProgramPath, context.localAppData, left);
  // Succeeds only when nothing is left in it, which keeps a profile folder and its parent; the cleanup
  // command tries again once the leftovers are gone.
  if (!RemoveDirectoryW(paths.installFolder.c_str()) && IsFolder(paths.installFolder)) {
    left.folders.Add(Text(paths.installFolder));
  }
  LeaveCleanupCommand(left);
  status.Show(RemovedText(ProfileFolder(paths.installFolder)).c_str(), kNormalColour);
  return true;
}

}  // namespace nestwork
