// Process-wide state of the setup program and the helpers its window and both sequences share.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "setup_paths.h"

namespace nestwork {

constexpr COLORREF kBackgroundColour = RGB(8, 13, 21);
constexpr COLORREF kTitleColour = RGB(114, 228, 224);
constexpr COLORREF kNormalColour = RGB(226, 238, 245);
constexpr COLORREF kMutedColour = RGB(140, 160, 176);

constexpr int kActionButtonId = 1001;
constexpr int kCancelButtonId = 1002;

struct SetupState {
  bool uninstallMode = false;
  // Empty until start-up fills them; the install sequence computes them again.
  SetupPaths paths;
  int scalePercent = 100;
  HFONT titleFont = nullptr;
  HFONT bodyFont = nullptr;
  HFONT smallFont = nullptr;
  HBRUSH backgroundBrush = nullptr;
  HWND window = nullptr;
  HWND titleLabel = nullptr;
  HWND subtitleLabel = nullptr;
  HWND statusLabel = nullptr;
  HWND pathLabel = nullptr;
  HWND actionButton = nullptr;
  HWND cancelButton = nullptr;
  COLORREF statusColour = kNormalColour;
  bool finished = false;
};

extern SetupState g_setup;

// Empty text when Windows does not report the folder.
std::wstring KnownFolderPath(REFKNOWNFOLDERID folderId);
std::wstring StartMenuProgramsFolder();
std::wstring OwnProgramPath();
bool IsUninstallerName(const std::wstring& fileName);
void SetStatus(const std::wstring& text, COLORREF colour);

// The window (setup_window.cpp).
bool RegisterSetupWindowClass(HINSTANCE instance);
bool CreateSetupWindow(HINSTANCE instance);
void RunMessageLoop();

bool RunInstallSequence();
bool RunUninstallSequence();

}  // namespace nestwork
