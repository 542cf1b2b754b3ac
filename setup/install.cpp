// The install sequence: checks that need nothing written, then the files (payload and uninstaller copy),
// the shortcuts and the uninstall entry, all or nothing.
#include <windows.h>

#include "cleanup_command.h"
#include "install_plan.h"
#include "payload.h"
#include "payload_check.h"
#include "product.h"
#include "registration.h"
#include "setup_app.h"
#include "staged_files.h"
#include "texts.h"

namespace nestwork {
namespace {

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

// Stages every file of the install and swaps them in; on failure `files` has put every earlier file
// back. `relativeFiles` are those of InstalledFiles(payload). The files are kept by files.Commit().
bool InstallFiles(const List<PayloadFile>& payload, const List<Text>& relativeFiles, const SetupContext& context,
                  StagedFiles& files, Text& failure) {
  const SetupPaths& paths = context.paths;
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
  return true;
}

// What the checks found wrong, or empty text when the install can go ahead; nothing is written before.
Text CheckBeforeWriting(const SetupContext& context, const List<PayloadFile>& payload, const List<Text>& relativeFiles) {
  if (context.localAppData.empty()) return kNoLocalAppDataInstall;
  if (!InstallPathsFit(context.paths.installFolder, relativeFiles)) return PathTooLongText();
  const std::uint64_t needed = BytesToWrite(payload, context.ownProgramPath);
  if (!EnoughFreeSpace(context.paths.installFolder, needed)) return NotEnoughSpaceText(needed);
  return Text();
}

// Once an install has succeeded, what an earlier uninstall or install left is no longer needed: the
// leftovers in the install folder, the moved uninstaller and the cleanup command, which names paths that
// now hold the new install's files.
void DeleteEarlierLeftovers(const SetupContext& context) {
  DeleteLeftovers(context.paths.installFolder);
  DeleteFileW(TempUninstallerPath(context.localAppData).c_str());
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunOnceKey, kRunOnceValue);
}

}  // namespace

// Every step but the last can fail; a failure puts back the earlier install as it was (the objects'
// destructors, in the reverse order of the steps) and says which step failed.
InstallOutcome RunInstallSequence(const SetupContext& context, StatusLabel& status) {
  UnpackedPayload unpacked;
  if (!unpacked.Unpack(BuiltInPayload())) {
    status.ShowMuted(kSetupDamaged);
    return InstallOutcome::kDamaged;
  }
  const List<PayloadFile>& payload = unpacked.files();
  const List<Text> relativeFiles = InstalledFiles(payload);
  const Text refusal = CheckBeforeWriting(context, payload, relativeFiles);
  if (!refusal.empty()) {
    status.ShowMuted(refusal.c_str());
    return InstallOutcome::kFailed;
  }

  status.ShowMuted(kCopyingFiles);
  StagedFiles files(context.paths.installFolder);
  Text failure;
  if (!InstallFiles(payload, relativeFiles, context, files, failure)) {
    status.ShowMuted(failure.c_str());
    return InstallOutcome::kFailed;
  }
  Registration registration(context.paths);
  status.ShowMuted(kCreatingShortcuts);
  if (!registration.WriteShortcuts(failure)) {
    status.ShowMuted(failure.c_str());
    return InstallOutcome::kFailed;
  }
  status.ShowMuted(kRegistering);
  if (!registration.WriteUninstallEntry()) {
    status.ShowMuted(kCouldNotRegister);
    return InstallOutcome::kFailed;
  }
  registration.Keep();
  files.Commit();
  DeleteEarlierLeftovers(context);
  status.Show(kInstalled, kNormalColour);
  return InstallOutcome::kInstalled;
}

}  // namespace nestwork
