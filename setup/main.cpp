// Nestwork-Setup.exe: installs Nestwork for the current account, or removes it when it runs as Uninstall.exe;
// in its window, or without one (/S).
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "layout.h"
#include "product.h"
#include "setup_app.h"
#include "switches.h"
#include "texts.h"

namespace nestwork {
namespace {

void RestrictDllSearchToSystemFolder() {
  // Started from a Downloads folder, a DLL lying beside the program must never be loaded.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

bool IsUninstallerName(const Text& fileName) {
  return CompareStringOrdinal(fileName.c_str(), -1, kUninstallerFileName, -1, TRUE) == CSTR_EQUAL;
}

// The mode, the own program path and the local app data folder, each asked of Windows once.
SetupContext ReadContext() {
  SetupContext context;
  context.ownProgramPath = OwnProgramPath();
  context.uninstallMode = !context.ownProgramPath.empty() && IsUninstallerName(FileNamePart(context.ownProgramPath));
  context.localAppData = KnownFolderPath(FOLDERID_LocalAppData);
  context.paths = PathsFromLocalAppData(context.localAppData);
  return context;
}

int ScreenDpi(int which) {
  const OwnedScreenDc screen(GetDC(nullptr));
  return screen.valid() ? GetDeviceCaps(screen.get(), which) : kBaseDpi;
}

void InitStandardControls() {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
}

HFONT CreateSetupFont(const FontSpec& spec, int dpi) {
  return CreateFontW(FontHeightForDpi(spec.points, dpi), 0, 0, 0, spec.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS, kFontFace);
}

void CreateFontsAndBrush(SetupFonts& fonts) {
  const int dpi = ScreenDpi(LOGPIXELSY);
  *fonts.titleFont.receive() = CreateSetupFont(kTitleFont, dpi);
  *fonts.bodyFont.receive() = CreateSetupFont(kBodyFont, dpi);
  *fonts.smallFont.receive() = CreateSetupFont(kSmallFont, dpi);
  *fonts.backgroundBrush.receive() = CreateSolidBrush(kBackgroundColour);
}

// True when no other setup program of this account runs; `mutex` then holds the account's mutex until
// the program ends. When Windows cannot tell the account, there is no mutex to take.
bool TakeSetupMutex(OwnedHandle& mutex) {
  const Text name = SetupMutexName();
  if (name.empty()) return true;
  *mutex.receive() = CreateMutexW(nullptr, FALSE, name.c_str());
  return mutex.valid() && GetLastError() != ERROR_ALREADY_EXISTS;
}

// Its texts go where the refusal of a silent run goes: to the starter's console.
int RefuseSecondSetup(bool silent) {
  if (silent) {
    ConsoleOutput console;
    console.Open();
    console.WriteLine(kAlreadyRunning);
  } else {
    ShowProductMessage(kAlreadyRunning, MB_ICONWARNING);
  }
  return kExitRefused;
}

}  // namespace

void ConsoleOutput::Open() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_CHAR) {
    redirected_ = output;
  } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    *console_.receive() = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  }
}

// A console takes UTF-16 as it is; a file or pipe gets UTF-8, a line feed after each text.
void ConsoleOutput::WriteLine(const wchar_t* text) const {
  DWORD written = 0;
  if (console_.valid()) {
    const Text line = Text(text) + L"\r\n";
    WriteConsoleW(console_.get(), line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
  } else if (redirected_ != nullptr) {
    const ByteText line = ToUtf8(Text(text) + L"\n");
    WriteFile(redirected_, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

int RunSilently(const SetupContext& context) {
  ConsoleOutput console;
  console.Open();
  StatusLabel status;
  status.Attach(&console);
  const ComScope com;
  if (context.uninstallMode) return RunUninstallSequence(context, status) ? kExitOk : kExitFailed;
  return RunInstallSequence(context, status) == InstallOutcome::kInstalled ? kExitOk : kExitFailed;
}

}  // namespace nestwork

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace nestwork;
  RestrictDllSearchToSystemFolder();
  const SetupContext context = ReadContext();
  // The entry point hands over no command line; Windows keeps it.
  const SetupRequest request = RequestFromCommandLine(GetCommandLineW());
  if (request == SetupRequest::kHelp || request == SetupRequest::kUnknown) {
    ShowProductMessage(SwitchesText(FileNamePart(context.ownProgramPath), context.uninstallMode).c_str(),
                       MB_ICONINFORMATION);
    return request == SetupRequest::kHelp ? kExitOk : kExitRefused;
  }
  const bool silent = request == SetupRequest::kSilent;
  OwnedHandle mutex;
  if (!TakeSetupMutex(mutex)) return RefuseSecondSetup(silent);
  if (silent) return RunSilently(context);
  const int scalePercent = ScalePercentForDpi(ScreenDpi(LOGPIXELSX));
  InitStandardControls();
  SetupFonts fonts;
  CreateFontsAndBrush(fonts);
  if (!RegisterSetupWindowClass(instance, fonts.backgroundBrush.get())) return kExitFailed;
  return RunSetupWindow(instance, context, fonts, scalePercent);
}
