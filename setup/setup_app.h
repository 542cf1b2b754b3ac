// What the setup program knows from start-up on, and what its window and both sequences share.
#pragma once

#include <windows.h>

#include "setup_paths.h"
#include "win32.h"

namespace nestwork {

// The bench's one-window floor takes these too, so that it stays the setup window's twin.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr COLORREF kBackgroundColour = RGB(8, 13, 21);
constexpr COLORREF kTitleColour = RGB(114, 228, 224);
constexpr COLORREF kNormalColour = RGB(226, 238, 245);
constexpr COLORREF kMutedColour = RGB(140, 160, 176);

constexpr int kActionButtonId = 1001;
constexpr int kCancelButtonId = 1002;

// Read once at start-up and never changed.
struct SetupContext {
  bool uninstallMode = false;
  Text ownProgramPath;  // empty when Windows cannot tell
  Text localAppData;    // empty when Windows does not report it: both sequences refuse then
  SetupPaths paths;             // from localAppData, even an empty one (the window shows them)
};

// Where a silent run's texts go: the console the program was started from, or the output its starter
// redirected; nowhere when there is neither.
class ConsoleOutput {
 public:
  void Open();
  void WriteLine(const wchar_t* text) const;

 private:
  OwnedHandle console_;        // CONOUT$ of the starter's console
  HANDLE redirected_ = nullptr;  // a file or pipe; not owned
};

// The window's status label, or a silent run's console: progress and outcome of a sequence.
class StatusLabel {
 public:
  void Attach(HWND label) { label_ = label; }
  void Attach(const ConsoleOutput* console) { console_ = console; }
  HWND handle() const { return label_; }
  COLORREF colour() const { return colour_; }
  // The colour first, so that the repaint the text change causes already uses it.
  void Show(const wchar_t* text, COLORREF colour);
  void ShowMuted(const wchar_t* text) { Show(text, kMutedColour); }

 private:
  HWND label_ = nullptr;
  const ConsoleOutput* console_ = nullptr;
  COLORREF colour_ = kNormalColour;
};

// Created at start-up, deleted after the message loop.
struct SetupFonts {
  OwnedGdi<HFONT> titleFont;
  OwnedGdi<HFONT> bodyFont;
  OwnedGdi<HFONT> smallFont;
  OwnedGdi<HBRUSH> backgroundBrush;
};

enum class InstallOutcome { kInstalled, kFailed, kDamaged };

// Runs the sequence of the context's mode without a window; returns the program's exit code (main.cpp).
int RunSilently(const SetupContext& context);

// setup_window.cpp
bool RegisterSetupWindowClass(HINSTANCE instance, HBRUSH background);
// Runs the window until it closes; returns the program's exit code (1 when it could not be opened).
int RunSetupWindow(HINSTANCE instance, const SetupContext& context, const SetupFonts& fonts, int scalePercent);

// The sequences, each behind the action button of its mode.
InstallOutcome RunInstallSequence(const SetupContext& context, StatusLabel& status);
bool RunUninstallSequence(const SetupContext& context, StatusLabel& status);

}  // namespace nestwork
