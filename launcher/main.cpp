// Nestwork.exe: opens the installed planner page in an Edge or Chrome app window on the
// install folder's own profile, then exits. Shows nothing but one of two message boxes.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "launcher_logic.h"
#include "product.h"
#include "win32.h"

namespace {

constexpr const wchar_t* kCaption = nestwork::kProductName;
constexpr wchar_t kMissingPageMessage[] =
    L"Nestwork's app files are missing. Reinstall Nestwork to repair the install.";
constexpr wchar_t kNoBrowserMessage[] =
    L"Nestwork could not find a browser to open its window. Microsoft Edge normally ships with "
    L"Windows; reinstall Edge, or open app\\index.html in any browser.";
constexpr wchar_t kProgramFilesX86Variable[] = L"ProgramFiles(x86)";
constexpr wchar_t kProgramFilesVariable[] = L"ProgramFiles";
constexpr wchar_t kAppPathsKeyPrefix[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kEdgeProgram[] = L"msedge.exe";
constexpr wchar_t kChromeProgram[] = L"chrome.exe";
constexpr wchar_t kOpenVerb[] = L"open";
constexpr DWORD kAppPathsBufferBytes = 2048;
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;

bool IsExistingFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowMessage(const wchar_t* message, UINT icon) {
  MessageBoxW(nullptr, message, kCaption, icon | MB_OK);
}

// Two calls: the size first, then the value; empty when unset or when it changed in between.
std::wstring EnvironmentValue(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed, L'\0');
  DWORD length = GetEnvironmentVariableW(name, buffer.data(), needed);
  if (length == 0 || length >= needed) return std::wstring();
  return std::wstring(buffer.data(), length);
}

// The App Paths default value under one root when it names an existing file, as stored.
std::wstring AppPathsValue(HKEY root, const std::wstring& subkey) {
  std::vector<wchar_t> buffer(kAppPathsBufferBytes / sizeof(wchar_t), L'\0');
  DWORD type = 0;
  DWORD bytes = kAppPathsBufferBytes;
  if (RegGetValueW(root, subkey.c_str(), nullptr, RRF_RT_REG_SZ, &type, buffer.data(), &bytes) != ERROR_SUCCESS) {
    return std::wstring();
  }
  buffer.back() = L'\0';
  std::wstring value(buffer.data());
  return IsExistingFile(value) ? value : std::wstring();
}

std::wstring AppPathsLookup(const wchar_t* program) {
  std::wstring subkey = std::wstring(kAppPathsKeyPrefix) + program;
  std::wstring path = AppPathsValue(HKEY_CURRENT_USER, subkey);
  if (path.empty()) path = AppPathsValue(HKEY_LOCAL_MACHINE, subkey);
  return path;
}

std::wstring FindBrowser() {
  std::wstring programFiles = EnvironmentValue(kProgramFilesVariable);
  std::wstring programFilesX86 = EnvironmentValue(kProgramFilesX86Variable);
  std::wstring localAppData = nestwork::KnownFolderPath(FOLDERID_LocalAppData);
  for (const std::wstring& candidate : nestwork::BrowserCandidates(programFilesX86, programFiles, localAppData)) {
    if (IsExistingFile(candidate)) return candidate;
  }
  std::wstring path = AppPathsLookup(kEdgeProgram);
  if (path.empty()) path = AppPathsLookup(kChromeProgram);
  return path;
}

std::wstring PageUrl(const std::wstring& pagePath) {
  return nestwork::FromUtf8(nestwork::FileUrlFromUtf8Path(nestwork::ToUtf8(pagePath)));
}

bool StartBrowser(const std::wstring& browserPath, const std::wstring& commandLine) {
  // CreateProcessW may write into its command-line buffer.
  std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
  writable.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(browserPath.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  // Declared in this order so that the thread handle is closed first, then the process handle.
  nestwork::OwnedHandle processHandle(process.hProcess);
  nestwork::OwnedHandle threadHandle(process.hThread);
  return true;
}

bool OpenPageWithShell(const std::wstring& pagePath, const std::wstring& installFolder) {
  HINSTANCE result = ShellExecuteW(nullptr, kOpenVerb, pagePath.c_str(), nullptr, installFolder.c_str(), SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring installFolder = nestwork::InstallFolderFromProgramPath(nestwork::OwnProgramPath());

  std::wstring pagePath = installFolder + nestwork::kPageSuffix;
  if (!IsExistingFile(pagePath)) {
    ShowMessage(kMissingPageMessage, MB_ICONERROR);
    return kExitFailed;
  }

  std::wstring profileFolder = installFolder + nestwork::kProfileSuffix;
  CreateDirectoryW(profileFolder.c_str(), nullptr);

  std::wstring browserPath = FindBrowser();
  std::wstring arguments = nestwork::BrowserArguments(PageUrl(pagePath), profileFolder);
  std::wstring commandLine = nestwork::BrowserCommandLine(browserPath, arguments);

  if (!browserPath.empty() && StartBrowser(browserPath, commandLine)) return kExitOk;
  if (OpenPageWithShell(pagePath, installFolder)) return kExitOk;
  ShowMessage(kNoBrowserMessage, MB_ICONWARNING);
  return kExitFailed;
}
