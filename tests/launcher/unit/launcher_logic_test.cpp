#include "launcher_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_for_tests.h"

namespace {

using nestwork::AppsPagePath;
using nestwork::BrowserArguments;
using nestwork::BrowserCandidates;
using nestwork::BrowserCommandLine;
using nestwork::FileUrlFromUtf8Path;
using nestwork::InstallFolderFromProgramPath;
using nestwork::PageUrlWithApps;
using nestwork::Std;
using nestwork::ToText;

const std::wstring kDemoFolder = L"C:\\Users\\Demo User\\AppData\\Local\\Quenmoor\\Nestwork";

struct FolderCase {
  const char* name;
  std::wstring programPath;
  std::wstring installFolder;
};

TEST(InstallFolderFromProgramPath, CutsAtTheLastSeparator) {
  const std::wstring longFolder = L"C:\\" + std::wstring(300, L'd');
  const FolderCase cases[] = {
      {"installed launcher", kDemoFolder + L"\\Nestwork.exe", kDemoFolder},
      {"forward slash last", L"C:\\a\\b/Nestwork.exe", L"C:\\a\\b"},
      {"backslash after forward slashes", L"C:/a/b\\Nestwork.exe", L"C:/a/b"},
      {"drive root", L"C:\\Nestwork.exe", L"C:"},
      {"network share", L"\\\\server\\share\\Nestwork.exe", L"\\\\server\\share"},
      {"trailing separator", L"C:\\a\\", L"C:\\a"},
      {"longer than 260 units", longFolder + L"\\Nestwork.exe", longFolder},
      {"no separator", L"Nestwork.exe", L"Nestwork.exe"},
      {"empty", L"", L""},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(Std(InstallFolderFromProgramPath(ToText(c.programPath))), c.installFolder) << c.name;
  }
}

struct UrlCase {
  const char* name;
  std::string utf8Path;
  std::string url;
};

TEST(FileUrlFromUtf8Path, EscapesEveryByteButLettersDigitsAndFiveMarks) {
  const UrlCase cases[] = {
      {"installed page",
       "C:\\Users\\Demo User\\AppData\\Local\\Quenmoor\\Nestwork\\app\\index.html",
       "file:///C%3A/Users/Demo%20User/AppData/Local/Quenmoor/Nestwork/app/index.html"},
      {"kept as they are", "AZaz09-._~/", "file:///AZaz09-._~/"},
      {"neighbours of the kept ranges", "@[`{:", "file:///%40%5B%60%7B%3A"},
      {"marks that are escaped", "!$&'()*+,;=%#?\"", "file:///%21%24%26%27%28%29%2A%2B%2C%3B%3D%25%23%3F%22"},
      {"two upper-case hex digits", std::string("\x01\x0a\x1f\x7f\xff", 5), "file:///%01%0A%1F%7F%FF"},
      {"two-byte letter byte by byte", "C:\\Caf\xC3\xA9", "file:///C%3A/Caf%C3%A9"},
      {"four-byte character", "\xF0\x9F\x98\x80", "file:///%F0%9F%98%80"},
      {"network share", "\\\\server\\share\\app\\index.html", "file://///server/share/app/index.html"},
      {"empty path", "", "file:///"},
  };
  for (const UrlCase& c : cases) {
    EXPECT_EQ(Std(FileUrlFromUtf8Path(ToText(c.utf8Path))), std::wstring(c.url.begin(), c.url.end())) << c.name;
  }
}

struct AppsPageCase {
  const char* name;
  std::wstring installFolder;
  std::wstring appsPage;
};

// "../../index.html" from app\index.html: the install folder's parent.
TEST(AppsPagePath, IsIndexHtmlInTheInstallFoldersParent) {
  const AppsPageCase cases[] = {
      {"installed", kDemoFolder, L"C:\\Users\\Demo User\\AppData\\Local\\Quenmoor\\index.html"},
      {"forward slash", L"D:/apps/Nestwork", L"D:/apps\\index.html"},
      {"network share", L"\\\\server\\share\\Nestwork", L"\\\\server\\share\\index.html"},
      {"a drive's top folder", L"C:\\Nestwork", L"C:\\index.html"},
      {"no parent", L"Nestwork", L""},
      {"empty", L"", L""},
  };
  for (const AppsPageCase& c : cases) {
    EXPECT_EQ(Std(AppsPagePath(ToText(c.installFolder))), c.appsPage) << c.name;
  }
}

TEST(PageUrlWithApps, AddsTheQueryOnlyWhenThePageExists) {
  const nestwork::Text url = L"file:///C%3A/Users/Demo%20User/AppData/Local/Quenmoor/Nestwork/app/index.html";
  EXPECT_EQ(Std(PageUrlWithApps(url, true)),
            L"file:///C%3A/Users/Demo%20User/AppData/Local/Quenmoor/Nestwork/app/index.html?apps=1");
  EXPECT_EQ(Std(PageUrlWithApps(url, false)), Std(url));
}

struct CandidateCase {
  const char* name;
  std::wstring programFilesX86;
  std::wstring programFiles;
  std::wstring localAppData;
  std::vector<std::wstring> candidates;
};

TEST(BrowserCandidates, EdgeThenChromeForEachBaseInOrder) {
  const std::wstring x86 = L"C:\\Program Files (x86)";
  const std::wstring pf = L"C:\\Program Files";
  const std::wstring local = L"C:\\Users\\Demo User\\AppData\\Local";
  const std::wstring edge = L"\\Microsoft\\Edge\\Application\\msedge.exe";
  const std::wstring chrome = L"\\Google\\Chrome\\Application\\chrome.exe";
  const CandidateCase cases[] = {
      {"all three bases", x86, pf, local,
       {x86 + edge, x86 + chrome, pf + edge, pf + chrome, local + edge, local + chrome}},
      {"ProgramFiles(x86) unset", L"", pf, local, {pf + edge, pf + chrome, local + edge, local + chrome}},
      {"only the local folder", L"", L"", local, {local + edge, local + chrome}},
      {"no base at all", L"", L"", L"", {}},
      {"bases joined as they are", L"D:\\", L"E:", L"", {L"D:\\" + edge, L"D:\\" + chrome, L"E:" + edge, L"E:" + chrome}},
  };
  for (const CandidateCase& c : cases) {
    EXPECT_EQ(Std(BrowserCandidates(ToText(c.programFilesX86), ToText(c.programFiles), ToText(c.localAppData))),
              c.candidates) << c.name;
  }
}

TEST(BrowserCommandLine, WorkedInstallFolderWithEdgeFirst) {
  const nestwork::Text arguments = BrowserArguments(
      L"file:///C%3A/Users/Demo%20User/AppData/Local/Quenmoor/Nestwork/app/index.html", ToText(kDemoFolder + L"\\profile"));
  EXPECT_EQ(Std(BrowserCommandLine(L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", arguments)),
            L"\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
            L"--app=\"file:///C%3A/Users/Demo%20User/AppData/Local/Quenmoor/Nestwork/app/index.html\" "
            L"--user-data-dir=\"C:\\Users\\Demo User\\AppData\\Local\\Quenmoor\\Nestwork\\profile\" "
            L"--no-first-run --no-default-browser-check --window-size=1280,860");
}

TEST(BrowserArguments, ProfileFolderGoesInUnescaped) {
  EXPECT_EQ(Std(BrowserArguments(L"file:///D%3A/x", L"D:\\Caf\u00e9 & Co\\profile")),
            L"--app=\"file:///D%3A/x\" --user-data-dir=\"D:\\Caf\u00e9 & Co\\profile\" "
            L"--no-first-run --no-default-browser-check --window-size=1280,860");
}

}  // namespace
