// The setup window: its six controls, their colours, and the commands of its two buttons.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "layout.h"
#include "setup_app.h"
#include "texts.h"

namespace nestwork {
namespace {

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;

const ModeTexts& Texts() {
  return g_setup.uninstallMode ? kUninstallTexts : kInstallTexts;
}

// COM for the duration of one sequence, apartment-threaded.
class ComScope {
 public:
  ComScope() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }

 private:
  bool initialized_;
};

HWND CreateControl(HWND parent, const wchar_t* className, DWORD style, ControlIndex index, const wchar_t* text,
                   int id) {
  const Rect r = Scaled(kControlRects[index], g_setup.scalePercent);
  return CreateWindowExW(0, className, text, style, r.x, r.y, r.width, r.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void SetControlFont(HWND control, HFONT font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CreateControls(HWND window) {
  const ModeTexts& texts = Texts();
  g_setup.titleLabel = CreateControl(window, L"STATIC", kLabelStyle, kTitleLabel, texts.title, 0);
  g_setup.subtitleLabel = CreateControl(window, L"STATIC", kLabelStyle, kSubtitleLabel, texts.subtitle, 0);
  g_setup.statusLabel = CreateControl(window, L"STATIC", kLabelStyle, kStatusLabel, texts.intro, 0);
  g_setup.pathLabel = CreateControl(window, L"STATIC", kLabelStyle | SS_PATHELLIPSIS, kPathLabel,
                                    g_setup.paths.installFolder.c_str(), 0);
  g_setup.actionButton = CreateControl(window, L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                       kActionButton, texts.action, kActionButtonId);
  g_setup.cancelButton = CreateControl(window, L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kCancelButton,
                                       texts.cancel, kCancelButtonId);
  SetControlFont(g_setup.titleLabel, g_setup.titleFont);
  SetControlFont(g_setup.subtitleLabel, g_setup.smallFont);
  SetControlFont(g_setup.statusLabel, g_setup.bodyFont);
  SetControlFont(g_setup.pathLabel, g_setup.smallFont);
  SetControlFont(g_setup.actionButton, g_setup.bodyFont);
  SetControlFont(g_setup.cancelButton, g_setup.bodyFont);
  SetFocus(g_setup.actionButton);
}

LRESULT ColourStatic(HDC dc, HWND control) {
  SetBkMode(dc, TRANSPARENT);
  COLORREF colour = kNormalColour;
  if (control == g_setup.titleLabel) colour = kTitleColour;
  else if (control == g_setup.statusLabel) colour = g_setup.statusColour;
  else if (control == g_setup.pathLabel) colour = kMutedColour;
  SetTextColor(dc, colour);
  return reinterpret_cast<LRESULT>(g_setup.backgroundBrush);
}

void CloseSetupWindow() {
  PostMessageW(g_setup.window, WM_CLOSE, 0, 0);
}

void ShowFinishedButtons() {
  SetWindowTextW(g_setup.actionButton, Texts().finishedAction);
  SetWindowTextW(g_setup.cancelButton, kFinishedCancel);
  // Once removed, there is nothing left to cancel.
  EnableWindow(g_setup.cancelButton, g_setup.uninstallMode ? FALSE : TRUE);
}

void RunSequence() {
  bool succeeded;
  {
    ComScope com;
    succeeded = g_setup.uninstallMode ? RunUninstallSequence() : RunInstallSequence();
  }
  // A failure leaves the window ready: its text is already in the status label.
  if (!succeeded) return;
  g_setup.finished = true;
  ShowFinishedButtons();
}

void OpenInstalledLauncher() {
  if (g_setup.paths.launcherPath.empty()) return;
  ShellExecuteW(nullptr, L"open", g_setup.paths.launcherPath.c_str(), nullptr, g_setup.paths.installFolder.c_str(),
                SW_SHOWNORMAL);
}

void OnActionButton() {
  if (!g_setup.finished) {
    RunSequence();
    return;
  }
  if (!g_setup.uninstallMode) OpenInstalledLauncher();
  CloseSetupWindow();
}

void OnCommand(int id) {
  switch (id) {
    case kActionButtonId:
      OnActionButton();
      break;
    case kCancelButtonId:
    case IDCANCEL:  // Escape, through the dialog keyboard handling
      CloseSetupWindow();
      break;
    default:
      break;
  }
}

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_setup.window = window;
      CreateControls(window);
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterSetupWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = 0;
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = g_setup.backgroundBrush;
  windowClass.lpszClassName = kWindowClassName;
  return RegisterClassExW(&windowClass) != 0;
}

bool CreateSetupWindow(HINSTANCE instance) {
  RECT frame = {0, 0, Scaled(kClientWidth, g_setup.scalePercent), Scaled(kClientHeight, g_setup.scalePercent)};
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  const HWND window = CreateWindowExW(0, kWindowClassName, Texts().windowTitle, WS_CLIPCHILDREN | kWindowStyle,
                                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  g_setup.window = window;
  return window != nullptr;
}

void RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(g_setup.window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace nestwork
