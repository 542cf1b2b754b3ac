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

ByteText ToUtf8(const Text& text) {
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  if (bytes < 1) return ByteText();
  ByteText utf8;
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, utf8.Fill(static_cast<std::size_t>(bytes)), bytes, nullptr,
                      nullptr);
  return utf8;
}

Text FromUtf8(const char* utf8, std::size_t length) {
  const int bytes = static_cast<int>(length);
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, bytes, nullptr, 0);
  if (units < 1) return Text();
  Text text;
  MultiByteToWideChar(CP_UTF8, 0, utf8, bytes, text.Fill(static_cast<std::size_t>(units)), units);
  return text;
}

}  // namespace nestwork
