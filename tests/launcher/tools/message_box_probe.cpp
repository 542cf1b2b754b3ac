// Test-only driver for message boxes of other processes (class "#32770").
//   message_box_probe find <caption>   waits (at most 60 s) for the box, then prints one JSON line:
//                                      {"text":"…","icon":[l,t,r,b],"box":[l,t,r,b]} in screen pixels
//   message_box_probe close <caption>  presses the box's OK button
// Exit code 0 on success, 1 when no such box appeared, 2 on a usage error.
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kTextControlId = 0xFFFF;  // the static control holding the message
// The icon's static control: 20 on Windows, 1088 in Wine.
constexpr int kIconControlIds[] = {20, 1088};
constexpr DWORD kWaitLimitMs = 60000;
constexpr DWORD kPollMs = 50;

HWND WaitForBox(const wchar_t* caption) {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
    HWND box = FindWindowW(kDialogClass, caption);
    if (box && IsWindowVisible(box)) return box;
    Sleep(kPollMs);
  }
  return nullptr;
}

std::wstring WindowText(HWND window) {
  LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  return std::wstring(buffer.data());
}

std::string Utf8(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes < 1) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escaped[8];
      wsprintfA(escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string JsonRect(HWND window) {
  RECT rect = {};
  if (window) GetWindowRect(window, &rect);
  char text[96];
  wsprintfA(text, "[%ld,%ld,%ld,%ld]", rect.left, rect.top, rect.right, rect.bottom);
  return text;
}

HWND IconControl(HWND box) {
  for (int id : kIconControlIds) {
    if (HWND icon = GetDlgItem(box, id)) return icon;
  }
  return nullptr;
}

void Print(const std::string& line) {
  DWORD written = 0;
  std::string out = line + "\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}

int Find(const wchar_t* caption) {
  HWND box = WaitForBox(caption);
  if (!box) return 1;
  Print("{\"text\":" + JsonString(Utf8(WindowText(GetDlgItem(box, kTextControlId)))) +
        ",\"icon\":" + JsonRect(IconControl(box)) + ",\"box\":" + JsonRect(box) + "}");
  return 0;
}

int Close(const wchar_t* caption) {
  HWND box = WaitForBox(caption);
  if (!box) return 1;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  std::wstring command = argv[1];
  if (command == L"find") return Find(argv[2]);
  if (command == L"close") return Close(argv[2]);
  return 2;
}
