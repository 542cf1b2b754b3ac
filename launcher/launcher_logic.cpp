#include "launcher_logic.h"

namespace nestwork {

namespace {

// ASCII texts are kept as bytes (Text::AppendAscii).
constexpr wchar_t kUrlPrefix[] = L"file:///";
constexpr char kUnescapedMarks[] = "-._~/";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kFixedSwitches[] = "--no-first-run --no-default-browser-check --window-size=1280,860";
constexpr char kAppsPageName[] = "\\index.html";
constexpr char kAppsQuery[] = "?apps=1";

bool IsAsciiAlphanumeric(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsUnescapedMark(unsigned char c) {
  for (const char* mark = kUnescapedMarks; *mark; ++mark) {
    if (c == static_cast<unsigned char>(*mark)) return true;
  }
  return false;
}

}  // namespace

Text InstallFolderFromProgramPath(const Text& programPath) {
  const std::size_t separator = programPath.LastSeparator();
  if (separator == Text::kNone) return programPath;
  return programPath.Prefix(separator);
}

Text FileUrlFromUtf8Path(const ByteText& utf8Path) {
  Text url = kUrlPrefix;
  for (std::size_t i = 0; i < utf8Path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8Path[i]);
    if (c == '\\') {
      url += L'/';
    } else if (IsAsciiAlphanumeric(c) || IsUnescapedMark(c)) {
      url += static_cast<wchar_t>(c);
    } else {
      const wchar_t escaped[] = {L'%', static_cast<wchar_t>(kHexDigits[c >> 4]),
                                 static_cast<wchar_t>(kHexDigits[c & 0x0F])};
      url.Append(escaped, 3);
    }
  }
  return url;
}

Text AppsPagePath(const Text& installFolder) {
  const std::size_t separator = installFolder.LastSeparator();
  if (separator == Text::kNone) return Text();
  Text path = installFolder.Prefix(separator);
  path.AppendAscii(kAppsPageName);
  return path;
}

Text PageUrlWithApps(const Text& pageUrl, bool appsPageExists) {
  Text url = pageUrl;
  if (appsPageExists) url.AppendAscii(kAppsQuery);
  return url;
}

List<Text> BrowserCandidates(const Text& programFilesX86, const Text& programFiles, const Text& localAppData) {
  const Text* const bases[] = {&programFilesX86, &programFiles, &localAppData};
  const char* const suffixes[] = {kEdgeSuffix, kChromeSuffix};
  List<Text> candidates;
  for (const Text* base : bases) {
    if (base->empty()) continue;
    for (const char* suffix : suffixes) candidates.Add(Text(*base)).AppendAscii(suffix);
  }
  return candidates;
}

Text BrowserArguments(const Text& pageUrl, const Text& profileFolder) {
  Text arguments = L"--app=\"";
  arguments += pageUrl;
  arguments += L"\" --user-data-dir=\"";
  arguments += profileFolder;
  arguments += L"\" ";
  arguments.AppendAscii(kFixedSwitches);
  return arguments;
}

Text BrowserCommandLine(const Text& browserPath, const Text& arguments) {
  Text commandLine = L"\"";
  commandLine += browserPath;
  commandLine += L"\" ";
  commandLine += arguments;
  return commandLine;
}

}  // namespace nestwork
