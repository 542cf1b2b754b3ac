// Nestwork-Setup.exe: installs Nestwork for the current account, or removes it when it runs as Uninstall.exe.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "layout.h"
#include "setup_app.h"
#include "texts.h"

namespace nestwork {
namespace {

// A screen device context, released when it goes out of scope.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The fonts and the brush live until the message loop has ended.
class GdiResources {
 public:
  GdiResources() = default;
  GdiResources(const GdiResources&) = delete;
  GdiResources& operator=(const GdiResources&) = delete;
  ~GdiResources() {
    if (g_setup.backgroundBrush != nullptr) DeleteObject(g_setup.backgroundBrush);
    if (g_setup.titleFont != nullptr) DeleteObject(g_setup.titleFont);
    if (g_setup.bodyFont != nullptr) DeleteObject(g_setup.bodyFont);
    if (g_setup.smallFont != nullptr) DeleteObject(g_setup.smallFont);
  }
};

void RestrictDllSearchToSystemFolder() {
  // Started from a Downloads folder, a DLL lying beside the program must never be loaded.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void DecideMode() {
  const std::wstring ownPath = OwnProgramPath();
  g_setup.uninstallMode = !ownPath.empty() && IsUninstallerName(FileNamePart(ownPath));
}

void ComputePaths() {
  g_setup.paths = PathsFromLocalAppData(KnownFolderPath(FOLDERID_LocalAppData));
}

void ComputeScalePercent() {
  ScreenDc screen;
  if (screen.get() != nullptr) g_setup.scalePercent = ScalePercentForDpi(GetDeviceCaps(screen.get(), LOGPIXELSX));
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

void CreateFontsAndBrush() {
  int dpi = kBaseDpi;
  {
    ScreenDc screen;
    if (screen.get() != nullptr) dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  g_setup.titleFont = CreateSetupFont(kTitleFont, dpi);
  g_setup.bodyFont = CreateSetupFont(kBodyFont, dpi);
  g_setup.smallFont = CreateSetupFont(kSmallFont, dpi);
  g_setup.backgroundBrush = CreateSolidBrush(kBackgroundColour);
}

void ShowStartupFailure(const wchar_t* message) {
  MessageBoxW(nullptr, message, kMessageCaption, MB_ICONERROR);
}

}  // namespace
}  // namespace nestwork

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace nestwork;
  RestrictDllSearchToSystemFolder();
  DecideMode();
  ComputePaths();
  ComputeScalePercent();
  InitStandardControls();
  GdiResources gdi;
  CreateFontsAndBrush();
  if (!RegisterSetupWindowClass(instance)) {
    ShowStartupFailure(kCannotStart);
    return 1;
  }
  if (!CreateSetupWindow(instance)) {
    ShowStartupFailure(kCannotOpenWindow);
    return 1;
  }
  ShowWindow(g_setup.window, SW_SHOW);
  UpdateWindow(g_setup.window);
  RunMessageLoop();
  return 0;
}
