// The install sequence: checks that need nothing written, the files (payload and uninstaller copy, all
// or nothing), two shortcuts and the uninstall entry.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "install_plan.h"
#include "payload.h"
#include "payload_check.h"
#include "product.h"
#include "setup_app.h"
#include "staged_files.h"
#include "texts.h"
#include "uninstall_entry.h"

namespace nestwork {
namespace {

constexpr DWORD kNumberValue = 1;

// Below the install folder, in payload order, the uninstaller copy last.
List<Text> InstalledFiles(const List<PayloadFile>& payload) {
  List<Text> files;
  for (const PayloadFile& file : payload) files.Add(RelativePathFromName(file.name));
  files.Add(kUninstallerFileName);
  return files;
}

std::uint64_t FileSize(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The payload and the uninstaller copy, all staged at once beside the files they replace.
std::uint64_t BytesToWrite(const List<PayloadFile>& payload, const Text& ownProgramPath) {
  List<std::uint64_t> sizes;
  for (const PayloadFile& file : payload) sizes.Add(std::uint64_t{file.size});
  sizes.Add(FileSize(ownProgramPath));
  return SpaceNeeded(sizes);
}

// The free space of the drive that will hold the install folder, asked of its nearest existing
// folder; true when Windows cannot tell, since the writes then show whether the files fit.
bool EnoughFreeSpace(const Text& installFolder, std::uint64_t needed) {
  const List<Text> chain = FolderChain(installFolder);
  for (const Text* folder = chain.end(); folder-- != chain.begin();) {
    if (!IsFolder(*folder)) continue;
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(folder->c_str(), &available, nullptr, nullptr)) return true;
    return available.QuadPart >= needed;
  }
  return true;
}

// The names are ASCII (the build refuses others), so each byte is the UTF-16 unit of the same value.
Text EntryFailure(const wchar_t* what, const PayloadFile& file) {
  Text failure = what;
  failure.AppendAscii(file.name);
  return failure;
}

// Writes every file of the install or none: on any failure the earlier install is left as it was.
// `relativeFiles` are those of InstalledFiles(payload).
bool InstallFiles(const List<PayloadFile>& payload, const List<Text>& relativeFiles, const SetupContext& context,
                  Text& failure) {
  const SetupPaths& paths = context.paths;
  StagedFiles files(paths.installFolder);
  if (!files.CreateFolders(paths.installFolder)) {
    failure = CouldNotCreateText(paths.installFolder);
    return false;
  }
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const PayloadFile& entry = payload[i];
    const Text target = paths.installFolder + L"\\" + relativeFiles[i];
    if (!files.CreateFolders(target.Prefix(target.LastSeparator()))) {
      failure = EntryFailure(kCannotCreate, entry);
      return false;
    }
    const StageResult staged = files.StageBytes(target, entry.bytes, entry.size);
    if (staged != StageResult::kStaged) {
      failure = EntryFailure(staged == StageResult::kCannotCreate ? kCannotCreate : kCannotWrite, entry);
      return false;
    }
  }
  // Run under any name but Uninstall.exe (which would be uninstall mode), the program copies itself in.
  if (files.StageCopy(paths.uninstallerPath, context.ownProgramPath) != StageResult::kStaged) {
    failure = kCouldNotWriteUninstaller;
    return false;
  }
  std::size_t failed = 0;
  if (!files.SwapIn(failed)) {
    failure = failed < payload.size() ? EntryFailure(kCannotReplace, payload[failed]) : kCouldNotWriteUninstaller;
    return false;
  }
  files.Commit();
  return true;
}

void WriteShortcut(const SetupPaths& paths, const Text& linkPath) {
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.receive())))) {
    return;
  }
  link->SetPath(paths.launcherPath.c_str());
  link->SetWorkingDirectory(paths.installFolder.c_str());
  link->SetDescription(kShortcutDescription);
  link->SetIconLocation(paths.launcherPath.c_str(), 0);
  link->SetShowCmd(SW_SHOWNORMAL);
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.receive())))) return;
  file->Save(linkPath.c_str(), TRUE);
}

void WriteShortcuts(const SetupPaths& paths) {
  const Text programs = StartMenuProgramsFolder();
  if (!programs.empty()) WriteShortcut(paths, programs + kShortcutFileName);
  const Text desktop = KnownFolderPath(FOLDERID_Desktop);
  if (!desktop.empty()) WriteShortcut(paths, desktop + kShortcutFileName);
}

// Each value opens and closes the key on its own, so one failure cannot take the others with it.
void WriteUninstallValue(const wchar_t* name, const wchar_t* text) {
  OwnedKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      key.receive(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (text == nullptr) {
    RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kNumberValue), sizeof(kNumberValue));
  } else {
    RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((Text::LengthOf(text) + 1) * sizeof(wchar_t)));
  }
}

void WriteUninstallEntry(const SetupPaths& paths) {
  ForEachUninstallValue(paths, WriteUninstallValue);
}

}  // namespace

Text StartMenuProgramsFolder() {
  Text folder = KnownFolderPath(FOLDERID_Programs);
  if (!folder.empty()) return folder;
  folder = KnownFolderPath(FOLDERID_RoamingAppData);
  if (!folder.empty()) folder.AppendAscii(kStartMenuBelowRoaming);
  return folder;
}

InstallOutcome RunInstallSequence(const SetupContext& context, StatusLabel& status) {
  // Nothing is written before these checks have passed.
  UnpackedPayload unpacked;
  if (!unpacked.Unpack(BuiltInPayload())) {
    status.ShowMuted(kSetupDamaged);
    return InstallOutcome::kDamaged;
  }
  const List<PayloadFile>& payload = unpacked.files();
  if (context.localAppData.empty()) {
    status.ShowMuted(kNoLocalAppDataInstall);
    return InstallOutcome::kFailed;
  }
  const List<Text> relativeFiles = InstalledFiles(payload);
  if (!InstallPathsFit(context.paths.installFolder, relativeFiles)) {
    status.ShowMuted(PathTooLongText().c_str());
    return InstallOutcome::kFailed;
  }
  const std::uint64_t needed = BytesToWrite(payload, context.ownProgramPath);
  if (!EnoughFreeSpace(context.paths.installFolder, needed)) {
    status.ShowMuted(NotEnoughSpaceText(needed).c_str());
    return InstallOutcome::kFailed;
  }

  status.ShowMuted(kCopyingFiles);
  Text failure;
  if (!InstallFiles(payload, relativeFiles, context, failure)) {
    status.ShowMuted(failure.c_str());
    return InstallOutcome::kFailed;
  }
  status.ShowMuted(kCreatingShortcuts);
  WriteShortcuts(context.paths);
  status.ShowMuted(kRegistering);
  WriteUninstallEntry(context.paths);
  status.Show(kInstalled, kNormalColour);
  return InstallOutcome::kInstalled;
}

}  // namespace nestwork
