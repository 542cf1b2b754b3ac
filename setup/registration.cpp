#include "registration.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "uninstall_entry.h"
#include "win32.h"

namespace nestwork {

namespace {

constexpr DWORD kNumberValue = 1;
// A shell link is a few KB; anything larger at the place of ours is not kept for a roll-back.
constexpr DWORD kMaxKeptShortcutBytes = 1 << 20;

// The whole of a small file; false when it cannot be read.
bool ReadSmallFile(const Text& path, ByteText& bytes) {
  const OwnedHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kMaxKeptShortcutBytes) return false;
  DWORD read = 0;
  return ReadFile(file.get(), bytes.Fill(size), size, &read, nullptr) && read == size;
}

void WriteWholeFile(const Text& path, const ByteText& bytes) {
  const OwnedHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (file.valid()) WriteFile(file.get(), bytes.c_str(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The value as it is, for a roll-back; false when there is none.
bool ReadValue(HKEY key, const wchar_t* name, DWORD& type, ByteText& data) {
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return false;
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.Fill(bytes)), &bytes) == ERROR_SUCCESS;
}

}  // namespace

Text StartMenuProgramsFolder() {
  Text folder = KnownFolderPath(FOLDERID_Programs);
  if (!folder.empty()) return folder;
  folder = KnownFolderPath(FOLDERID_RoamingAppData);
  if (!folder.empty()) folder += kStartMenuBelowRoaming;
  return folder;
}

Text DesktopFolder() {
  return KnownFolderPath(FOLDERID_Desktop);
}

Registration::~Registration() {
  if (!kept_) RollBack();
}

bool Registration::WriteShortcuts(Text& failure) {
  for (const ShortcutPlace& place : kShortcutPlaces) {
    const Text folder = place.folder();
    if (folder.empty()) continue;
    if (!WriteShortcut(folder + kShortcutFileName)) {
      failure = place.failure;
      return false;
    }
  }
  return true;
}

// Every call is checked: a link that lacks a field is a failed shortcut.
bool Registration::WriteShortcut(const Text& linkPath) {
  EarlierFile& earlier = shortcuts_.Add({linkPath, false, ByteText()});
  earlier.existed = IsFile(linkPath) && ReadSmallFile(linkPath, earlier.bytes);
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(link.receive())))) {
    return false;
  }
  ComPtr<IPersistFile> file;
  return SUCCEEDED(link->SetPath(paths_.launcherPath.c_str())) &&
         SUCCEEDED(link->SetWorkingDirectory(paths_.installFolder.c_str())) &&
         SUCCEEDED(link->SetDescription(kShortcutDescription)) &&
         SUCCEEDED(link->SetIconLocation(paths_.launcherPath.c_str(), 0)) &&
         SUCCEEDED(link->SetShowCmd(SW_SHOWNORMAL)) && SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(file.receive()))) &&
         SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

bool Registration::WriteUninstallEntry() {
  OwnedKey key;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_QUERY_VALUE,
                      nullptr, key.receive(), &disposition) != ERROR_SUCCESS) {
    return false;
  }
  createdKey_ = disposition == REG_CREATED_NEW_KEY;
  bool written = true;
  ForEachUninstallValue(paths_, [&](const wchar_t* name, const wchar_t* text) {
    written = written && WriteValue(key.get(), name, text);
  });
  return written;
}

bool Registration::WriteValue(HKEY key, const wchar_t* name, const wchar_t* text) {
  EarlierValue& earlier = values_.Add({name, false, 0, ByteText()});
  earlier.existed = !createdKey_ && ReadValue(key, name, earlier.type, earlier.data);
  if (text == nullptr) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kNumberValue),
                          sizeof(kNumberValue)) == ERROR_SUCCESS;
  }
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>((Text::LengthOf(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// In the reverse order of writing: the entry's values, then the shortcuts.
void Registration::RollBack() {
  if (createdKey_) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  } else if (!values_.empty()) {
    OwnedKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_WRITE, key.receive()) == ERROR_SUCCESS) {
      for (const EarlierValue& value : values_) {
        if (!value.existed) {
          RegDeleteValueW(key.get(), value.name);
        } else {
          RegSetValueExW(key.get(), value.name, 0, value.type, reinterpret_cast<const BYTE*>(value.data.c_str()),
                         static_cast<DWORD>(value.data.size()));
        }
      }
    }
  }
  for (const EarlierFile& shortcut : shortcuts_) {
    if (shortcut.existed) {
      WriteWholeFile(shortcut.path, shortcut.bytes);
    } else {
      DeleteFileW(shortcut.path.c_str());
    }
  }
}

void DeleteShortcuts() {
  for (const ShortcutPlace& place : kShortcutPlaces) {
    const Text folder = place.folder();
    if (!folder.empty()) DeleteFileW((folder + kShortcutFileName).c_str());
  }
}

}  // namespace nestwork
