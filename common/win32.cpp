#include "win32.h"

#include <sddl.h>

namespace nestwork {

namespace {
constexpr DWORD kFirstModuleBufferUnits = 260;
}  // namespace

// Doubles the buffer until the name cannot have been cut.
Text OwnProgramPath() {
  Text path;
  for (DWORD size = kFirstModuleBufferUnits;; size *= 2) {
    const DWORD length = GetModuleFileNameW(nullptr, path.Fill(size), size);
    if (length == 0) return Text();
    if (length < size - 1) {
      path.Resize(length);
      return path;
    }
  }
}

Text KnownFolderPath(REFKNOWNFOLDERID folderId) {
  OwnedCoTaskMem path;
  if (FAILED(SHGetKnownFolderPath(folderId, 0, nullptr, path.receive())) || !path.valid()) return Text();
  return Text(path.get());
}

bool PathExists(const Text& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const Text& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const Text& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DeleteLeftovers(const Text& installFolder) {
  WIN32_FIND_DATAW entry;
  const OwnedFind search(FindFirstFileW((installFolder + kLeftoverPattern).c_str(), &entry));
  if (!search.valid()) return;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((installFolder + L"\\" + entry.cFileName).c_str());
  } while (FindNextFileW(search.get(), &entry));
}

Text SetupMutexName() {
  OwnedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return Text();
  DWORD bytes = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &bytes);
  ByteText buffer;
  char* user = bytes > 0 ? buffer.Fill(bytes) : nullptr;
  if (user == nullptr || !GetTokenInformation(token.get(), TokenUser, user, bytes, &bytes)) return Text();
  LPWSTR sid = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid)) return Text();
  Text name = kSetupMutexPrefix;
  name += sid;
  LocalFree(sid);
  return name;
}

}  // namespace nestwork
