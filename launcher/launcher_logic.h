// The launcher's pure logic: paths, the page URL and the browser command line.
// Free of <windows.h> so that it builds and is unit-tested natively.
#pragma once

#include "text.h"

namespace nestwork {

// ASCII, appended with Text::AppendAscii.
inline constexpr char kEdgeSuffix[] = "\\Microsoft\\Edge\\Application\\msedge.exe";
inline constexpr char kChromeSuffix[] = "\\Google\\Chrome\\Application\\chrome.exe";

// Everything before the last '\' or '/'; the whole path when it holds neither.
Text InstallFolderFromProgramPath(const Text& programPath);

// "file:///" and the path's UTF-8 bytes: '\' becomes '/', ASCII letters, digits and "-._~/"
// stay, every other byte becomes %XX with upper-case hex digits. The URL is ASCII, so each of its
// bytes is the UTF-16 unit of the same value.
Text FileUrlFromUtf8Path(const ByteText& utf8Path);

// The page of all the company's apps, where the page's "Apps ↗" link leads ("../../index.html" from
// app\index.html): index.html in the install folder's parent folder; empty when the folder has no parent.
Text AppsPagePath(const Text& installFolder);

// The page URL, with "?apps=1" when the page of all apps exists: the page shows its link only then.
Text PageUrlWithApps(const Text& pageUrl, bool appsPageExists);

// Edge then Chrome under each non-empty base, bases in the order given; bases are joined
// as they are.
List<Text> BrowserCandidates(const Text& programFilesX86, const Text& programFiles, const Text& localAppData);

// --app="<url>" --user-data-dir="<profile>" and the fixed switches.
Text BrowserArguments(const Text& pageUrl, const Text& profileFolder);

// "<browser>" <arguments>
Text BrowserCommandLine(const Text& browserPath, const Text& arguments);

}  // namespace nestwork
