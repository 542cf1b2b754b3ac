#include "launcher_logic.h"

namespace nestwork {

namespace {

constexpr char kUrlPrefix[] = "file:///";
constexpr char kUnescapedMarks[] = "-._~/";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr wchar_t kFixedSwitches[] =
    L"--no-first-run --no-default-browser-check --window-size=1280,860";

bool IsAsciiAlphanumeric(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsUnescapedMark(unsigned char c) {
  for (const char* mark = kUnescapedMarks; *mark; ++mark) {
    if (c == static_cast<unsigned char>(*mark)) return true;
  }
  return false;
}

void AddBaseCandidates(const std::wstring& base, std::vector<std::wstring>& candidates) {
  if (base.empty()) return;
  candidates.push_back(base + kEdgeSuffix);
  candidates.push_back(base + kChromeSuffix);
}

}  // namespace

std::wstring InstallFolderFromProgramPath(const std::wstring& programPath) {
  size_t separator = programPath.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return programPath;
  return programPath.substr(0, separator);
}

std::string FileUrlFromUtf8Path(const std::string& utf8Path) {
  std::string url = kUrlPrefix;
  for (char ch : utf8Path) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      url += '/';
    } else if (IsAsciiAlphanumeric(c) || IsUnescapedMark(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHexDigits[c >> 4];
      url += kHexDigits[c & 0x0F];
    }
  }
  return url;
}

std::vector<std::wstring> BrowserCandidates(const std::wstring& programFilesX86,
                                            const std::wstring& programFiles,
                                            const std::wstring& localAppData) {
  std::vector<std::wstring> candidates;
  AddBaseCandidates(programFilesX86, candidates);
  AddBaseCandidates(programFiles, candidates);
  AddBaseCandidates(localAppData, candidates);
  return candidates;
}

std::wstring BrowserArguments(const std::wstring& pageUrl, const std::wstring& profileFolder) {
  std::wstring arguments = L"--app=\"";
  arguments += pageUrl;
  arguments += L"\" --user-data-dir=\"";
  arguments += profileFolder;
  arguments += L"\" ";
  arguments += kFixedSwitches;
  return arguments;
}

std::wstring BrowserCommandLine(const std::wstring& browserPath, const std::wstring& arguments) {
  std::wstring commandLine = L"\"";
  commandLine += browserPath;
  commandLine += L"\" ";
  commandLine += arguments;
  return commandLine;
}

}  // namespace nestwork
