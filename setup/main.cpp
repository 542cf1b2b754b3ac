// Nestwork-Setup.exe: installs Nestwork for the current account, or removes it when it runs as Uninstall.exe.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "layout.h"
#include "product.h"
#include "setup_app.h"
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

}  // namespace
}  // namespace nestwork

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace nestwork;
  RestrictDllSearchToSystemFolder();
  const SetupContext context = ReadContext();
  const int scalePercent = ScalePercentForDpi(ScreenDpi(LOGPIXELSX));
  InitStandardControls();
  SetupFonts fonts;
  CreateFontsAndBrush(fonts);
  if (!RegisterSetupWindowClass(instance, fonts.backgroundBrush.get())) return kExitFailed;
  return RunSetupWindow(instance, context, fonts, scalePercent);
}
