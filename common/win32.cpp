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

}  // namespace nestwork
