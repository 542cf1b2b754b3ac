// The launcher's pure logic: paths, the page URL and the browser command line.
// Free of <windows.h> so that it builds and is unit-tested natively.
#pragma once

#include <string>
#include <vector>

namespace nestwork {

inline constexpr wchar_t kEdgeSuffix[] = L"\\Microsoft\\Edge\\Application\\msedge.exe";
inline constexpr wchar_t kChromeSuffix[] = L"\\Google\\Chrome\\Application\\chrome.exe";

// Everything before the last '\' or '/'; the whole path when it holds neither.
std::wstring InstallFolderFromProgramPath(const std::wstring& programPath);

// "file:///" and the path's UTF-8 bytes: '\' becomes '/', ASCII letters, digits and "-._~/"
// stay, every other byte becomes %XX with upper-case hex digits.
std::string FileUrlFromUtf8Path(const std::string& utf8Path);

// Edge then Chrome under each non-empty base, bases in the order given; bases are joined
// as they are.
std::vector<std::wstring> BrowserCandidates(const std::wstring& programFilesX86,
                                            const std::wstring& programFiles,
                                            const std::wstring& localAppData);

// --app="<url>" --user-data-dir="<profile>" and the fixed switches.
std::wstring BrowserArguments(const std::wstring& pageUrl, const std::wstring& profileFolder);

// "<browser>" <arguments>
std::wstring BrowserCommandLine(const std::wstring& browserPath, const std::wstring& arguments);

}  // namespace nestwork
