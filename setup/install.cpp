// The install sequence: payload, uninstaller copy, two shortcuts and the uninstall entry.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "payload.h"
#include "payload_writer.h"
#include "setup_app.h"
#include "texts.h"
#include "uninstall_entry.h"

namespace nestwork {
namespace {

constexpr DWORD kNumberValue = 1;

// A COM interface pointer, released when it goes out of scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

void SetMutedStatus(const std::wstring& text) {
  SetStatus(text, kMutedColour);
}

bool CreateInstallFolder() {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(g_setup.paths.installFolder), error);
  return !error;
}

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  const int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  if (written <= 0) return {};
  wide.resize(static_cast<size_t>(written));
  return wide;
}

// The files of the payload table, written below the install folder; the failure text on failure.
bool WritePayload(std::wstring& failureText) {
  std::string failure;
  if (WritePayloadEntries(nestwork_payload_entries, nestwork_payload_count,
                          std::filesystem::path(g_setup.paths.installFolder), failure)) {
    return true;
  }
  failureText = WideFromUtf8(failure);
  return false;
}

// Run under any other name, the program copies itself in as the uninstaller; run as the uninstaller
// itself it already is that file.
bool CopyUninstaller() {
  const std::wstring ownPath = OwnProgramPath();
  if (ownPath.empty() || IsUninstallerName(FileNamePart(ownPath))) return true;
  return CopyFileW(ownPath.c_str(), g_setup.paths.uninstallerPath.c_str(), FALSE) != 0;
}

void WriteShortcut(const std::wstring& linkPath, const wchar_t* description) {
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out()))) return;
  link->SetPath(g_setup.paths.launcherPath.c_str());
  link->SetWorkingDirectory(g_setup.paths.installFolder.c_str());
  link->SetDescription(description);
  link->SetIconLocation(g_setup.paths.launcherPath.c_str(), 0);
  link->SetShowCmd(SW_SHOWNORMAL);
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.out()))) return;
  file->Save(linkPath.c_str(), TRUE);
}

void WriteShortcuts() {
  const std::wstring programs = StartMenuProgramsFolder();
  if (!programs.empty()) WriteShortcut(programs + kShortcutFileName, kShortcutDescription);
  const std::wstring desktop = KnownFolderPath(FOLDERID_Desktop);
  if (!desktop.empty()) WriteShortcut(desktop + kShortcutFileName, kShortcutDescription);
}

// Each value opens and closes the key on its own, so one failure cannot take the others with it.
void WriteUninstallValue(const UninstallValue& value) {
  RegKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      key.out(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (value.isNumber) {
    RegSetValueExW(key.get(), value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kNumberValue),
                   sizeof(kNumberValue));
  } else {
    RegSetValueExW(key.get(), value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                   static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
  }
}

void WriteUninstallEntry() {
  for (const UninstallValue& value : UninstallEntryValues(g_setup.paths)) WriteUninstallValue(value);
}

}  // namespace

bool RunInstallSequence() {
  const std::wstring localAppData = KnownFolderPath(FOLDERID_LocalAppData);
  if (localAppData.empty()) {
    SetMutedStatus(kNoLocalAppDataInstall);
    return false;
  }
  g_setup.paths = PathsFromLocalAppData(localAppData);
  SetMutedStatus(kCopyingFiles);
  if (!CreateInstallFolder()) {
    SetMutedStatus(CouldNotCreateText(g_setup.paths.installFolder));
    return false;
  }
  std::wstring failureText;
  if (!WritePayload(failureText)) {
    SetMutedStatus(failureText);
    return false;
  }
  if (!CopyUninstaller()) {
    SetMutedStatus(kCouldNotWriteUninstaller);
    return false;
  }
  SetMutedStatus(kCreatingShortcuts);
  WriteShortcuts();
  SetMutedStatus(kRegistering);
  WriteUninstallEntry();
  SetStatus(kInstalled, kNormalColour);
  return true;
}

}  // namespace nestwork
