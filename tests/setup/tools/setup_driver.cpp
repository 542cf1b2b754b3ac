// Test-only driver for Nestwork-Setup.exe under Wine. Runs the commands given as arguments, in order,
// and reports what it sees as lines on stdout (UTF-8), which the Node tests parse:
//   start <exe>        start the setup program ("starting" just before) and wait for its window ("started")
//   window             title, style, client size, screen origin, focus, then one line per control
//   click <id>         click a button that runs a sequence; waits for the sequence, prints the status
//   press <id>         click a button that ends the program; waits for the exit code
//   escape | sysclose  Escape key or the title-bar close; waits for the exit code
//   status             the status label's text
//   hold <path>        open a file without sharing and keep it open; release closes it again
//   lnk <path>         the fields of a shell link, read through IShellLinkW
//   values <key>       the values of a key under HKEY_CURRENT_USER in enumeration (writing) order
//   volatile <key>     replace a key under HKEY_CURRENT_USER by an empty volatile one, below which Windows
//                      refuses to create a key that lasts (ERROR_CHILD_MUST_BE_VOLATILE)
//   runonce            run and remove each value of HKCU\...\RunOnce as Windows does at the next sign-in,
//                      printing "runonce <name> <command>" and, once it has ended, "ran <exit code>"
//   pending            the delayed file operations Windows will carry out at the next start
//   processes          the file name of each program running in this Wine session, one line each
//   sync               print "sync" and wait for a line on stdin (the test looks at the screen meanwhile)
// Texts are escaped: "\" as "\\", line feed as "\n", carriage return as "\r". The last line is "done":
// Wine's session processes inherit the output pipe, so its end does not mark the end of the report.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kSetupClass[] = L"NestworkSetupWindow";
constexpr wchar_t kSentinel[] = L"(setup-driver: waiting for the sequence)";
constexpr DWORD kPollMs = 20;
constexpr DWORD kPatienceMs = 60000;

PROCESS_INFORMATION g_process = {};
HWND g_window = nullptr;
std::vector<HANDLE> g_held;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\\') out += L"\\\\";
    else if (c == L'\n') out += L"\\n";
    else if (c == L'\r') out += L"\\r";
    else out += c;
  }
  return out;
}

void Print(const std::wstring& line) {
  const std::string bytes = Utf8(line + L"\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool Fail(const std::wstring& message) {
  Print(L"error " + message);
  return false;
}

std::wstring Hex(DWORD value) {
  wchar_t buffer[16];
  wsprintfW(buffer, L"0x%08X", value);
  return buffer;
}

std::wstring WindowText(HWND window) {
  // WM_GETTEXT crosses the process boundary; GetWindowTextW would not ask another process's control.
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> Controls() {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(g_window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

// The status label is the third static control (title, subtitle, status, path).
HWND StatusLabel() {
  int statics = 0;
  for (HWND control : Controls()) {
    if (lstrcmpiW(ClassName(control).c_str(), L"Static") == 0 && ++statics == 3) return control;
  }
  return nullptr;
}

bool ProcessEnded(DWORD waitMs) {
  return WaitForSingleObject(g_process.hProcess, waitMs) == WAIT_OBJECT_0;
}

HWND FindSetupWindow() {
  for (HWND window = FindWindowExW(nullptr, nullptr, kSetupClass, nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, kSetupClass, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == g_process.dwProcessId && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

bool PrintExitCode() {
  if (!ProcessEnded(kPatienceMs)) return Fail(L"the setup program did not end");
  DWORD code = 0;
  GetExitCodeProcess(g_process.hProcess, &code);
  Print(L"exit " + std::to_wstring(code));
  g_window = nullptr;
  return true;
}

bool Start(const std::wstring& exe) {
  Print(L"starting " + Escaped(exe));
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &g_process)) {
    return Fail(L"cannot start " + exe + L" (" + std::to_wstring(GetLastError()) + L")");
  }
  for (DWORD waited = 0; waited < kPatienceMs; waited += kPollMs) {
    g_window = FindSetupWindow();
    if (g_window != nullptr) {
      Print(L"started");
      return true;
    }
    if (ProcessEnded(kPollMs)) return PrintExitCode();
  }
  return Fail(L"no setup window appeared");
}

bool RequireWindow() {
  return g_window != nullptr || Fail(L"no setup window");
}

bool DescribeWindow() {
  if (!RequireWindow()) return false;
  Print(L"title " + Escaped(WindowText(g_window)));
  Print(L"style " + Hex(static_cast<DWORD>(GetWindowLongW(g_window, GWL_STYLE))));
  RECT client = {};
  GetClientRect(g_window, &client);
  Print(L"client " + std::to_wstring(client.right) + L" " + std::to_wstring(client.bottom));
  POINT origin = {0, 0};
  ClientToScreen(g_window, &origin);
  Print(L"origin " + std::to_wstring(origin.x) + L" " + std::to_wstring(origin.y));
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof(thread);
  if (GetGUIThreadInfo(g_process.dwThreadId, &thread) && thread.hwndFocus != nullptr) {
    Print(L"focus " + std::to_wstring(GetDlgCtrlID(thread.hwndFocus)));
  } else {
    Print(L"focus none");
  }
  int index = 0;
  for (HWND control : Controls()) {
    RECT r = {};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, g_window, reinterpret_cast<POINT*>(&r), 2);
    Print(L"control " + std::to_wstring(index++) + L" class=" + ClassName(control) +
          L" id=" + std::to_wstring(GetDlgCtrlID(control)) + L" x=" + std::to_wstring(r.left) +
          L" y=" + std::to_wstring(r.top) + L" w=" + std::to_wstring(r.right - r.left) +
          L" h=" + std::to_wstring(r.bottom - r.top) +
          L" style=" + Hex(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE))) +
          L" enabled=" + (IsWindowEnabled(control) ? L"1" : L"0") + L" text=" + Escaped(WindowText(control)));
  }
  return true;
}

bool PrintStatus() {
  if (!RequireWindow()) return false;
  const HWND status = StatusLabel();
  if (status == nullptr) return Fail(L"no status label");
  Print(L"status " + Escaped(WindowText(status)));
  return true;
}

bool PostClick(int id) {
  const HWND button = GetDlgItem(g_window, id);
  return PostMessageW(g_window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) ||
         Fail(L"cannot post the click");
}

// The sequence runs inside the click handler: the sentinel in the status label shows when it has begun
// (its first status update replaces it), and a message sent afterwards is answered only once it is over.
bool ClickAndWait(int id) {
  if (!RequireWindow()) return false;
  const HWND status = StatusLabel();
  if (status == nullptr) return Fail(L"no status label");
  SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kSentinel));
  if (!PostClick(id)) return false;
  DWORD waited = 0;
  while (WindowText(status) == kSentinel) {
    if (waited >= kPatienceMs) return Fail(L"the click started no sequence");
    if (ProcessEnded(kPollMs)) return Fail(L"the setup program ended during the click");
    waited += kPollMs;
  }
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(g_window, WM_NULL, 0, 0, SMTO_NORMAL, kPatienceMs, &ignored)) {
    return Fail(L"the sequence did not end");
  }
  return PrintStatus();
}

bool PressAndWaitForExit(int id) {
  return RequireWindow() && PostClick(id) && PrintExitCode();
}

bool EscapeAndWaitForExit() {
  if (!RequireWindow()) return false;
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof(thread);
  HWND target = g_window;
  if (GetGUIThreadInfo(g_process.dwThreadId, &thread) && thread.hwndFocus != nullptr) target = thread.hwndFocus;
  // Posted keys go through the program's own message loop, as typed keys do.
  PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
  return PrintExitCode();
}

bool SystemCloseAndWaitForExit() {
  return RequireWindow() && PostMessageW(g_window, WM_SYSCOMMAND, SC_CLOSE, 0) && PrintExitCode();
}

bool Hold(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(L"cannot hold " + path);
  g_held.push_back(file);
  Print(L"held " + Escaped(path));
  return true;
}

void Release() {
  for (HANDLE file : g_held) CloseHandle(file);
  g_held.clear();
}

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
};

bool DescribeLink(const std::wstring& path) {
  Released<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link.p)))) {
    return Fail(L"no shell link object");
  }
  Released<IPersistFile> file;
  if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
      FAILED(file.p->Load(path.c_str(), STGM_READ))) {
    Print(L"lnk missing");
    return true;
  }
  // The target as the shell starts it: from the link's item list. Wine keeps the link's path text only in
  // the ANSI code page, so GetPath gives question marks for letters outside it (Windows keeps it whole).
  wchar_t text[MAX_PATH * 4] = {};
  PIDLIST_ABSOLUTE items = nullptr;
  if (FAILED(link.p->GetIDList(&items)) || items == nullptr ||
      !SHGetPathFromIDListEx(items, text, ARRAYSIZE(text), GPFIDL_DEFAULT)) {
    text[0] = L'\0';
    link.p->GetPath(text, ARRAYSIZE(text), nullptr, SLGP_RAWPATH);
  }
  CoTaskMemFree(items);
  Print(L"lnk.target " + Escaped(text));
  text[0] = L'\0';
  link.p->GetArguments(text, ARRAYSIZE(text));
  Print(L"lnk.arguments " + Escaped(text));
  text[0] = L'\0';
  link.p->GetWorkingDirectory(text, ARRAYSIZE(text));
  Print(L"lnk.workdir " + Escaped(text));
  text[0] = L'\0';
  link.p->GetDescription(text, ARRAYSIZE(text));
  Print(L"lnk.description " + Escaped(text));
  text[0] = L'\0';
  int icon = -1;
  link.p->GetIconLocation(text, ARRAYSIZE(text), &icon);
  Print(L"lnk.icon " + Escaped(text) + L"," + std::to_wstring(icon));
  int show = -1;
  link.p->GetShowCmd(&show);
  Print(L"lnk.show " + std::to_wstring(show));
  WORD hotkey = 0xFFFF;
  link.p->GetHotkey(&hotkey);
  Print(L"lnk.hotkey " + std::to_wstring(hotkey));
  return true;
}

bool PrintValues(const std::wstring& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    Print(L"values missing");
    return true;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    DWORD nameLength = ARRAYSIZE(name);
    DWORD type = 0;
    BYTE data[4096] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::wstring shown;
    if (type == REG_DWORD && size == sizeof(DWORD)) shown = std::to_wstring(*reinterpret_cast<DWORD*>(data));
    else if (type == REG_SZ || type == REG_EXPAND_SZ) shown = Escaped(reinterpret_cast<wchar_t*>(data));
    Print(L"value " + std::wstring(name) + L" type=" + std::to_wstring(type) + L" size=" + std::to_wstring(size) +
          L" data=" + shown);
  }
  RegCloseKey(key);
  Print(L"values end");
  return true;
}

bool MakeVolatile(const std::wstring& subkey) {
  RegDeleteTreeW(HKEY_CURRENT_USER, subkey.c_str());
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return Fail(L"cannot create the volatile key " + subkey);
  }
  RegCloseKey(key);
  Print(L"volatile " + Escaped(subkey));
  return true;
}

// Windows deletes each value before it runs its command, so that a command that fails is not run again.
bool RunOnce() {
  constexpr wchar_t kRunOnce[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunOnce, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) {
    Print(L"runonce none");
    return true;
  }
  std::vector<std::pair<std::wstring, std::wstring>> commands;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    DWORD nameLength = ARRAYSIZE(name);
    wchar_t data[8192] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS) {
      break;
    }
    commands.emplace_back(name, data);
  }
  for (const auto& [name, command] : commands) {
    RegDeleteValueW(key, name.c_str());
    Print(L"runonce " + Escaped(name) + L" " + Escaped(command));
    std::wstring commandLine = command;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      Print(L"ran failed " + std::to_wstring(GetLastError()));
      continue;
    }
    WaitForSingleObject(process.hProcess, kPatienceMs);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Print(L"ran " + std::to_wstring(code));
  }
  RegCloseKey(key);
  if (commands.empty()) Print(L"runonce none");
  return true;
}

bool PrintPending() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return Fail(L"cannot open the session manager key");
  }
  DWORD bytes = 0;
  DWORD type = 0;
  std::vector<wchar_t> data;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
    data.assign(bytes / sizeof(wchar_t) + 2, L'\0');
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes);
  }
  RegCloseKey(key);
  // Pairs of source and target; an empty target is a delete. A pair never starts with an empty source.
  const size_t units = bytes / sizeof(wchar_t);
  size_t i = 0;
  while (i < units && !data.empty() && data[i] != L'\0') {
    const std::wstring source(data.data() + i);
    i += source.size() + 1;
    const std::wstring target(data.data() + i);
    i += target.size() + 1;
    Print(L"pending " + Escaped(source) + L" -> " + Escaped(target));
  }
  Print(L"pending end");
  return true;
}

bool PrintProcesses() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return Fail(L"cannot list the processes");
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    Print(L"process " + Escaped(entry.szExeFile));
  }
  CloseHandle(snapshot);
  return true;
}

bool WaitForGoAhead() {
  Print(L"sync");
  char c = 0;
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &read, nullptr) && read == 1 && c != '\n') {
  }
  return true;
}

bool RunCommands(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring command = argv[i];
    auto argument = [&](std::wstring& value) {
      if (i + 1 >= argc) return Fail(command + L" needs an argument");
      value = argv[++i];
      return true;
    };
    std::wstring value;
    bool ok;
    if (command == L"start") ok = argument(value) && Start(value);
    else if (command == L"window") ok = DescribeWindow();
    else if (command == L"status") ok = PrintStatus();
    else if (command == L"click") ok = argument(value) && ClickAndWait(_wtoi(value.c_str()));
    else if (command == L"press") ok = argument(value) && PressAndWaitForExit(_wtoi(value.c_str()));
    else if (command == L"escape") ok = EscapeAndWaitForExit();
    else if (command == L"sysclose") ok = SystemCloseAndWaitForExit();
    else if (command == L"hold") ok = argument(value) && Hold(value);
    else if (command == L"release") ok = (Release(), true);
    else if (command == L"lnk") ok = argument(value) && DescribeLink(value);
    else if (command == L"values") ok = argument(value) && PrintValues(value);
    else if (command == L"volatile") ok = argument(value) && MakeVolatile(value);
    else if (command == L"runonce") ok = RunOnce();
    else if (command == L"pending") ok = PrintPending();
    else if (command == L"processes") ok = PrintProcesses();
    else if (command == L"sync") ok = WaitForGoAhead();
    else ok = Fail(L"unknown command " + command);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool ok = RunCommands(argc, argv);
  Release();
  // A setup program the commands left open is not left behind.
  if (g_process.hProcess != nullptr && !ProcessEnded(0)) {
    TerminateProcess(g_process.hProcess, 99);
    Print(L"terminated");
  }
  CoUninitialize();
  Print(L"done");
  return ok ? 0 : 2;
}
