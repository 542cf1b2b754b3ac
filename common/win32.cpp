#include "win32.h"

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

}  // namespace nestwork
