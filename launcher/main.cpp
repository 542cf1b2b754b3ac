// Nestwork.exe: opens the installed planner page in an Edge or Chrome app window on the
// install folder's own profile, then exits. Shows nothing but one of two message boxes.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "launcher_logic.h"
#include "product.h"
#include "win32.h"

namespace nestwork {
namespace {

constexpr wchar_t kMissingPageMessage[] = L"Nestwork's app files are missing. Reinstall Nestwork to repair the install.";
constexpr wchar_t kNoBrowserMessage[] =
    L"Nestwork could not find a browser to open its window. Microsoft Edge normally ships with "
    L"Windows; reinstall Edge, or open app\\index.html in any browser.";
constexpr wchar_t kProgramFilesX86Variable[] = L"ProgramFiles(x86)";
constexpr wchar_t kProgramFilesVariable[] = L"ProgramFiles";
constexpr char kAppPathsKeyPrefix[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kEdgeProgram[] = L"msedge.exe";
constexpr wchar_t kChromeProgram[] = L"chrome.exe";
constexpr wchar_t kOpenVerb[] = L"open";
constexpr DWORD kAppPathsBufferBytes = 2048;

// Two calls: the size first, then the value; empty when unset or when it changed in between.
Text EnvironmentValue(const wchar_t* name) {
  Text value;
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed > 0) {
    const DWORD length = GetEnvironmentVariableW(name, value.Fill(needed), needed);
    value.Resize(length < needed ? length : 0);
  }
  return value;
}

// The App Paths default value under one root when it names an existing file, as stored.
Text AppPathsValue(HKEY root, const Text& subkey) {
  constexpr std::size_t kUnits = kAppPathsBufferBytes / sizeof(wchar_t);
  Text value;
  wchar_t* buffer = value.Fill(kUnits);
  DWORD type = 0;
  DWORD bytes = kAppPathsBufferBytes;
  const bool read = RegGetValueW(root, subkey.c_str(), nullptr, RRF_RT_REG_SZ, &type, buffer, &bytes) == ERROR_SUCCESS;
  buffer[kUnits - 1] = L'\0';
  value.Resize(read ? Text::LengthOf(buffer) : 0);
  if (read && !IsFile(value)) value.Resize(0);
  return value;
}

Text AppPathsLookup(const wchar_t* program) {
  Text subkey;
  subkey.AppendAscii(kAppPathsKeyPrefix) += program;
  Text path = AppPathsValue(HKEY_CURRENT_USER, subkey);
  if (!path.empty()) return path;
  return AppPathsValue(HKEY_LOCAL_MACHINE, subkey);
}

Text FindBrowser() {
  const Text programFiles = EnvironmentValue(kProgramFilesVariable);
  const Text programFilesX86 = EnvironmentValue(kProgramFilesX86Variable);
  const Text localAppData = KnownFolderPath(FOLDERID_LocalAppData);
  for (const Text& candidate : BrowserCandidates(programFilesX86, programFiles, localAppData)) {
    if (IsFile(candidate)) return candidate;
  }
  Text path = AppPathsLookup(kEdgeProgram);
  if (!path.empty()) return path;
  return AppPathsLookup(kChromeProgram);
}

// The page hides its "Apps ↗" link unless told that the page it leads to is there.
Text PageUrl(const Text& pagePath, const Text& installFolder) {
  return PageUrlWithApps(FileUrlFromUtf8Path(ToUtf8(pagePath)), IsFile(AppsPagePath(installFolder)));
}

// CreateProcessW may write into its command-line buffer, so it gets the text itself, which nothing
// reads afterwards.
bool StartBrowser(const Text& browserPath, Text& commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(browserPath.c_str(), const_cast<wchar_t*>(commandLine.c_str()), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Declared in this order so that the thread handle is closed first, then the process handle.
  OwnedHandle processHandle(process.hProcess);
  OwnedHandle threadHandle(process.hThread);
  return true;
}

bool OpenPageWithShell(const Text& pagePath, const Text& installFolder) {
  HINSTANCE result = ShellExecuteW(nullptr, kOpenVerb, pagePath.c_str(), nullptr, installFolder.c_str(), SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// While a setup program runs, the files it sets aside are its own: it may still put them back.
bool SetupIsRunning() {
  const Text name = SetupMutexName();
  return !name.empty() && OwnedHandle(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str())).valid();
}

// Opens the page in a browser, or says why it cannot; returns the exit code. First it deletes what an
// install had to leave beside it (its own earlier file, when it was running then).
int RunLauncher() {
  const Text installFolder = InstallFolderFromProgramPath(OwnProgramPath());
  if (!SetupIsRunning()) DeleteLeftovers(installFolder);

  const Text pagePath = installFolder + kPageSuffix;
  if (!IsFile(pagePath)) {
    ShowProductMessage(kMissingPageMessage, MB_ICONERROR);
    return kExitFailed;
  }

  const Text profileFolder = installFolder + kProfileSuffix;
  CreateDirectoryW(profileFolder.c_str(), nullptr);

  const Text browserPath = FindBrowser();
  const Text arguments = BrowserArguments(PageUrl(pagePath, installFolder), profileFolder);
  Text commandLine = BrowserCommandLine(browserPath, arguments);

  if (!browserPath.empty() && StartBrowser(browserPath, commandLine)) return kExitOk;
  if (OpenPageWithShell(pagePath, installFolder)) return kExitOk;
  ShowProductMessage(kNoBrowserMessage, MB_ICONWARNING);
  return kExitFailed;
}

}  // namespace
}  // namespace nestwork

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return nestwork::RunLauncher();
}
