// Test-only stand-in for a browser: writes the command line it was started with, exactly as
// GetCommandLineW gives it (UTF-16LE, no terminator), to "<own path>.cmdline" and exits.
// The record is written under a temporary name and then moved, so a reader never sees half of it.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring OwnProgramPath() {
  std::vector<wchar_t> buffer(260, L'\0');
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return std::wstring();
    if (length < size - 1) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2, L'\0');
  }
}

bool WriteRecord(const std::wstring& path, const wchar_t* text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD bytes = static_cast<DWORD>(lstrlenW(text) * sizeof(wchar_t));
  DWORD written = 0;
  BOOL ok = WriteFile(file, text, bytes, &written, nullptr) && written == bytes;
  CloseHandle(file);
  return ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring record = OwnProgramPath() + L".cmdline";
  std::wstring partial = record + L".part";
  if (!WriteRecord(partial, GetCommandLineW())) return 2;
  return MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
