#include "win32.h"

#include <vector>

namespace nestwork {

namespace {
constexpr DWORD kFirstModuleBufferUnits = 260;
}  // namespace

// Doubles the buffer until the name cannot have been cut.
std::wstring OwnProgramPath() {
  std::vector<wchar_t> buffer(kFirstModuleBufferUnits, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return std::wstring();
    if (length < size - 1) return std::wstring(buffer.data(), length);
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

std::wstring KnownFolderPath(REFKNOWNFOLDERID folderId) {
  OwnedCoTaskMem path;
  if (FAILED(SHGetKnownFolderPath(folderId, 0, nullptr, path.receive())) || !path.valid()) return std::wstring();
  return std::wstring(path.get());
}

std::string ToUtf8(const std::wstring& text) {
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes < 1) return std::string();
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::wstring FromUtf8(const std::string& utf8) {
  const int length = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (units < 1) return std::wstring();
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), units);
  return text;
}

}  // namespace nestwork
