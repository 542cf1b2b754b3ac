// Nestwork.exe: opens the installed planner page in an Edge or Chrome app window on the
// install folder's own profile, then exits. Shows nothing but one of two message boxes.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "launcher_logic.h"
#include "product.h"
#include "win32.h"

namespace {

// The long texts are ASCII and kept as bytes (Text::AppendAscii).
constexpr char kMissingPageMessage[] = "Nestwork's app files are missing. Reinstall Nestwork to repair the install.";
constexpr char kNoBrowserMessage[] =
    "Nestwork could not find a browser to open its window. Microsoft Edge normally ships with "
    "Windows; reinstall Edge, or open app\\index.html in any browser.";
constexpr wchar_t kProgramFilesX86Variable[] = L"ProgramFiles(x86)";
constexpr wchar_t kProgramFilesVariable[] = L"ProgramFiles";
constexpr char kAppPathsKeyPrefix[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kEdgeProgram[] = L"msedge.exe";
constexpr wchar_t kChromeProgram[] = L"chrome.exe";
constexpr wchar_t kOpenVerb[] = L"open";
constexpr DWORD kAppPathsBufferBytes = 2048;

bool IsExistingFile(const nestwork::Text& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Two calls: the size first, then the value; empty when unset or when it changed in between.
nestwork::Text EnvironmentValue(const wchar_t* name) {
  nestwork::Text value;
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed > 0) {
    const DWORD length = GetEnvironmentVariableW(name, value.Fill(needed), needed);
    value.Resize(length < needed ? length : 0);
  }
  return value;
}

// The App Paths default value under one root when it names an existing file, as stored.
nestwork::Text AppPathsValue(HKEY root, const nestwork::Text& subkey) {
  constexpr std::size_t kUnits = kAppPathsBufferBytes / sizeof(wchar_t);
  nestwork::Text value;
  wchar_t* buffer = value.Fill(kUnits);
  DWORD type = 0;
  DWORD bytes = kAppPathsBufferBytes;
  const bool read = RegGetValueW(root, subkey.c_str(), nullptr, RRF_RT_REG_SZ, &type, buffer, &bytes) == ERROR_SUCCESS;
  buffer[kUnits - 1] = L'\0';
  value.Resize(read ? nestwork::Text::LengthOf(buffer) : 0);
  if (read && !IsExistingFile(value)) value.Resize(0);
  return value;
}

nestwork::Text AppPathsLookup(const wchar_t* program) {
  nestwork::Text subkey;
  subkey.AppendAscii(kAppPathsKeyPrefix) += program;
  nestwork::Text path = AppPathsValue(HKEY_CURRENT_USER, subkey);
  if (!path.empty()) return path;
  return AppPathsValue(HKEY_LOCAL_MACHINE, subkey);
}

nestwork::Text FindBrowser() {
  const nestwork::Text programFiles = EnvironmentValue(kProgramFilesVariable);
  const nestwork::Text programFilesX86 = EnvironmentValue(kProgramFilesX86Variable);
  const nestwork::Text localAppData = nestwork::KnownFolderPath(FOLDERID_LocalAppData);
  for (const nestwork::Text& candidate : nestwork::BrowserCandidates(programFilesX86, programFiles, localAppData)) {
    if (IsExistingFile(candidate)) return candidate;
  }
  nestwork::Text path = AppPathsLookup(kEdgeProgram);
  if (!path.empty()) return path;
  return AppPathsLookup(kChromeProgram);
}

nestwork::Text PageUrl(const nestwork::Text& pagePath) {
  return nestwork::FileUrlFromUtf8Path(nestwork::ToUtf8(pagePath));
}

// CreateProcessW may write into its command-line buffer, so it gets the text itself, which nothing
// reads afterwards.
bool StartBrowser(const nestwork::Text& browserPath, nestwork::Text& commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(browserPath.c_str(), const_cast<wchar_t*>(commandLine.c_str()), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Declared in this order so that the thread handle is closed first, then the process handle.
  nestwork::OwnedHandle processHandle(process.hProcess);
  nestwork::OwnedHandle threadHandle(process.hThread);
  return true;
}

bool OpenPageWithShell(const nestwork::Text& pagePath, const nestwork::Text& installFolder) {
  HINSTANCE result = ShellExecuteW(nullptr, kOpenVerb, pagePath.c_str(), nullptr, installFolder.c_str(), SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const nestwork::Text installFolder = nestwork::InstallFolderFromProgramPath(nestwork::OwnProgramPath());

  const nestwork::Text pagePath = installFolder + nestwork::kPageSuffix;
  if (!IsExistingFile(pagePath)) {
    nestwork::ShowProductMessage(kMissingPageMessage, MB_ICONERROR);
    return nestwork::kExitFailed;
  }

  const nestwork::Text profileFolder = installFolder + nestwork::kProfileSuffix;
  CreateDirectoryW(profileFolder.c_str(), nullptr);

  const nestwork::Text browserPath = FindBrowser();
  const nestwork::Text arguments = nestwork::BrowserArguments(PageUrl(pagePath), profileFolder);
  nestwork::Text commandLine = nestwork::BrowserCommandLine(browserPath, arguments);

  if (!browserPath.empty() && StartBrowser(browserPath, commandLine)) return nestwork::kExitOk;
  if (OpenPageWithShell(pagePath, installFolder)) return nestwork::kExitOk;
  nestwork::ShowProductMessage(kNoBrowserMessage, MB_ICONWARNING);
  return nestwork::kExitFailed;
}
