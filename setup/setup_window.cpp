// The setup window: its six controls, their colours, and the commands of its two buttons.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "layout.h"
#include "setup_app.h"
#include "texts.h"

namespace nestwork {

void StatusLabel::Show(const wchar_t* text, COLORREF colour) {
  colour_ = colour;
  if (console_ != nullptr) console_->WriteLine(text);
  if (label_ == nullptr) return;
  SetWindowTextW(label_, text);
  InvalidateRect(label_, nullptr, TRUE);
}

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;

// Everything the window procedure works with; lives in RunSetupWindow while the window exists.
struct SetupWindow {
  SetupWindow(const SetupContext& setupContext, const SetupFonts& setupFonts, int scale)
      : context(setupContext), fonts(setupFonts), scalePercent(scale) {}

  const SetupContext& context;
  const SetupFonts& fonts;
  int scalePercent;
  HWND window = nullptr;
  HWND titleLabel = nullptr;
  HWND pathLabel = nullptr;
  HWND actionButton = nullptr;
  HWND cancelButton = nullptr;
  StatusLabel status;
  bool finished = false;
  int exitCode = kExitOk;
};

const ModeTexts& Texts(const SetupWindow& setup) {
  return setup.context.uninstallMode ? kUninstallTexts : kInstallTexts;
}

HWND CreateControl(const SetupWindow& setup, const wchar_t* className, DWORD style, ControlIndex index,
                   const wchar_t* text, int id) {
  const Rect r = Scaled(kControlRects[index], setup.scalePercent);
  return CreateWindowExW(0, className, text, style, r.x, r.y, r.width, r.height, setup.window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void CreateControls(SetupWindow& setup) {
  const ModeTexts& texts = Texts(setup);
  setup.titleLabel = CreateControl(setup, L"STATIC", kLabelStyle, kTitleLabel, texts.title, 0);
  const HWND subtitleLabel = CreateControl(setup, L"STATIC", kLabelStyle, kSubtitleLabel, texts.subtitle, 0);
  setup.status.Attach(CreateControl(setup, L"STATIC", kLabelStyle, kStatusLabel, texts.intro, 0));
  setup.pathLabel = CreateControl(setup, L"STATIC", kLabelStyle | SS_PATHELLIPSIS, kPathLabel,
                                  setup.context.paths.installFolder.c_str(), 0);
  setup.actionButton = CreateControl(setup, L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                     kActionButton, texts.action, kActionButtonId);
  setup.cancelButton = CreateControl(setup, L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kCancelButton,
                                     texts.cancel, kCancelButtonId);
  const SetupFonts& fonts = setup.fonts;
  const struct {
    HWND control;
    HFONT font;
  } fontOrder[] = {
      {setup.titleLabel, fonts.titleFont.get()},  {subtitleLabel, fonts.smallFont.get()},
      {setup.status.handle(), fonts.bodyFont.get()}, {setup.pathLabel, fonts.smallFont.get()},
      {setup.actionButton, fonts.bodyFont.get()}, {setup.cancelButton, fonts.bodyFont.get()},
  };
  for (const auto& item : fontOrder) SendMessageW(item.control, WM_SETFONT, reinterpret_cast<WPARAM>(item.font), TRUE);
  SetFocus(setup.actionButton);
}

LRESULT ColourStatic(const SetupWindow& setup, HDC dc, HWND control) {
  SetBkMode(dc, TRANSPARENT);
  COLORREF colour = kNormalColour;
  if (control == setup.titleLabel) colour = kTitleColour;
  else if (control == setup.status.handle()) colour = setup.status.colour();
  else if (control == setup.pathLabel) colour = kMutedColour;
  SetTextColor(dc, colour);
  return reinterpret_cast<LRESULT>(setup.fonts.backgroundBrush.get());
}

void CloseSetupWindow(const SetupWindow& setup) {
  PostMessageW(setup.window, WM_CLOSE, 0, 0);
}

void ShowFinishedButtons(const SetupWindow& setup) {
  SetWindowTextW(setup.actionButton, Texts(setup).finishedAction);
  SetWindowTextW(setup.cancelButton, kFinishedCancel);
  // Once removed, there is nothing left to cancel.
  EnableWindow(setup.cancelButton, setup.context.uninstallMode ? FALSE : TRUE);
}

// A failure leaves the window ready, with its text in the status label; a damaged setup program
// also ends with exit code 1.
void RunSequence(SetupWindow& setup) {
  bool succeeded;
  {
    // COM for the duration of one sequence.
    const ComScope com;
    if (setup.context.uninstallMode) {
      succeeded = RunUninstallSequence(setup.context, setup.status);
    } else {
      const InstallOutcome outcome = RunInstallSequence(setup.context, setup.status);
      if (outcome == InstallOutcome::kDamaged) setup.exitCode = kExitFailed;
      succeeded = outcome == InstallOutcome::kInstalled;
    }
  }
  if (!succeeded) return;
  setup.finished = true;
  ShowFinishedButtons(setup);
}

void OpenInstalledLauncher(const SetupPaths& paths) {
  ShellExecuteW(nullptr, L"open", paths.launcherPath.c_str(), nullptr, paths.installFolder.c_str(), SW_SHOWNORMAL);
}

void OnActionButton(SetupWindow& setup) {
  if (!setup.finished) {
    RunSequence(setup);
    return;
  }
  if (!setup.context.uninstallMode) OpenInstalledLauncher(setup.context.paths);
  CloseSetupWindow(setup);
}

void OnCommand(SetupWindow& setup, int id) {
  switch (id) {
    case kActionButtonId:
      OnActionButton(setup);
      break;
    case kCancelButtonId:
    case IDCANCEL:  // Escape, through the dialog keyboard handling
      CloseSetupWindow(setup);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<SetupWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* setup = reinterpret_cast<SetupWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (setup == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      CreateControls(*setup);
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(*setup, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      OnCommand(*setup, LOWORD(wParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      // Among the rest, WM_CLOSE: the default destroys the window.
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND CreateSetupWindow(HINSTANCE instance, SetupWindow& setup) {
  RECT frame = {0, 0, Scaled(kClientWidth, setup.scalePercent), Scaled(kClientHeight, setup.scalePercent)};
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  return CreateWindowExW(0, kWindowClassName, Texts(setup).windowTitle, WS_CLIPCHILDREN | kWindowStyle,
                         CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                         nullptr, instance, &setup);
}

void RunMessageLoop(HWND window) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

bool RegisterSetupWindowClass(HINSTANCE instance, HBRUSH background) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = kWindowClassName;
  if (RegisterClassExW(&windowClass) != 0) return true;
  ShowProductMessage(kCannotStart, MB_ICONERROR);
  return false;
}

int RunSetupWindow(HINSTANCE instance, const SetupContext& context, const SetupFonts& fonts, int scalePercent) {
  SetupWindow setup(context, fonts, scalePercent);
  if (CreateSetupWindow(instance, setup) == nullptr) {
    ShowProductMessage(kCannotOpenWindow, MB_ICONERROR);
    return kExitFailed;
  }
  ShowWindow(setup.window, SW_SHOW);
  UpdateWindow(setup.window);
  RunMessageLoop(setup.window);
  return setup.exitCode;
}

}  // namespace nestwork
