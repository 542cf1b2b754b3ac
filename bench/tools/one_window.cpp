// Bench tool: one window's creation as the setup program makes its window, without its logic: the same
// entry point, resources, common controls, fonts, class style, size and six controls, shown, painted and
// closed at once.
#include <windows.h>
#include <commctrl.h>

#include "layout.h"
#include "setup_app.h"
#include "texts.h"

namespace {

constexpr wchar_t kClassName[] = L"NestworkBenchWindow";

HFONT CreateBenchFont(const nestwork::FontSpec& spec, int dpi) {
  return CreateFontW(nestwork::FontHeightForDpi(spec.points, dpi), 0, 0, 0, spec.weight, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS,
                     nestwork::kFontFace);
}

void CreateControls(HWND window) {
  const HFONT fonts[] = {CreateBenchFont(nestwork::kTitleFont, nestwork::kBaseDpi),
                         CreateBenchFont(nestwork::kBodyFont, nestwork::kBaseDpi),
                         CreateBenchFont(nestwork::kSmallFont, nestwork::kBaseDpi)};
  for (int i = 0; i < nestwork::kControlCount; ++i) {
    const nestwork::Rect& r = nestwork::kControlRects[i];
    const bool button = i >= nestwork::kActionButton;
    const HWND control = CreateWindowExW(0, button ? L"BUTTON" : L"STATIC", L"Nestwork folder and file planner",
                                         WS_CHILD | WS_VISIBLE | (button ? WS_TABSTOP : 0), r.x, r.y, r.width,
                                         r.height, window, nullptr, nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[i % 3]), TRUE);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(nestwork::kBackgroundColour);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) return 1;
  RECT frame = {0, 0, nestwork::kClientWidth, nestwork::kClientHeight};
  AdjustWindowRectEx(&frame, nestwork::kWindowStyle, FALSE, 0);
  const HWND window = CreateWindowExW(0, kClassName, L"Nestwork Setup", WS_CLIPCHILDREN | nestwork::kWindowStyle,
                                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  PostMessageW(window, WM_CLOSE, 0, 0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
