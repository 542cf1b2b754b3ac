// Helpers shared by the window and both sequences.
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "setup_app.h"
#include "texts.h"

namespace nestwork {

SetupState g_setup;

namespace {
constexpr DWORD kModulePathStart = 260;

// The string SHGetKnownFolderPath hands out, freed with CoTaskMemFree.
class CoTaskString {
 public:
  CoTaskString() = default;
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  ~CoTaskString() { CoTaskMemFree(text_); }
  PWSTR* out() { return &text_; }
  PCWSTR get() const { return text_; }

 private:
  PWSTR text_ = nullptr;
};
}  // namespace

std::wstring KnownFolderPath(REFKNOWNFOLDERID folderId) {
  CoTaskString path;
  if (FAILED(SHGetKnownFolderPath(folderId, 0, nullptr, path.out())) || path.get() == nullptr) return {};
  return path.get();
}

std::wstring StartMenuProgramsFolder() {
  std::wstring programs = KnownFolderPath(FOLDERID_Programs);
  if (!programs.empty()) return programs;
  const std::wstring roaming = KnownFolderPath(FOLDERID_RoamingAppData);
  if (roaming.empty()) return {};
  return roaming + kStartMenuBelowRoaming;
}

std::wstring OwnProgramPath() {
  std::vector<wchar_t> buffer(kModulePathStart);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return {};
    // A length this close to the buffer's size may be a cut-off name.
    if (length < size - 1) return std::wstring(buffer.data(), length);
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

bool IsUninstallerName(const std::wstring& fileName) {
  return CompareStringOrdinal(fileName.c_str(), -1, kUninstallerFileName, -1, TRUE) == CSTR_EQUAL;
}

void SetStatus(const std::wstring& text, COLORREF colour) {
  // The colour first, so that the repaint the text change causes already uses it.
  g_setup.statusColour = colour;
  if (g_setup.statusLabel == nullptr) return;
  SetWindowTextW(g_setup.statusLabel, text.c_str());
  InvalidateRect(g_setup.statusLabel, nullptr, TRUE);
}

}  // namespace nestwork
