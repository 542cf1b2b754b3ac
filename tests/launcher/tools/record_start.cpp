// Test-only stand-in for a browser: records the folder it was started in and its command line exactly as
// GetCommandLineW gives it, as two UTF-8 lines "cwd <folder>" and "cmdline <command line>", in
// "<own path>.start", then exits. Written under a temporary name and moved, so a reader never sees half
// of it.
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Room for the longest path Windows allows, so that no name is ever cut.
constexpr DWORD kPathUnits = 32768;

std::wstring OwnProgramPath() {
  std::vector<wchar_t> buffer(kPathUnits, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kPathUnits);
  return std::wstring(buffer.data(), length);
}

std::wstring CurrentFolder() {
  std::vector<wchar_t> buffer(kPathUnits, L'\0');
  const DWORD length = GetCurrentDirectoryW(kPathUnits, buffer.data());
  return std::wstring(buffer.data(), length);
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring record = OwnProgramPath() + L".start";
  const std::wstring partial = record + L".part";
  const std::string text = Utf8(L"cwd " + CurrentFolder() + L"\ncmdline " + GetCommandLineW() + L"\n");
  const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  if (!ok) return 3;
  return MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
