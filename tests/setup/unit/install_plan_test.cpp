#include "install_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_for_tests.h"

namespace nestwork {
namespace {

TEST(RelativePathFromName, JoinsThePiecesWithBackslashes) {
  const struct {
    const char* name;
    const wchar_t* path;
  } cases[] = {
      {"app/assets/tree-model.js", L"app\\assets\\tree-model.js"},
      {"Nestwork.exe", L"Nestwork.exe"},
      {"/app//index.html/", L"app\\index.html"},
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Std(RelativePathFromName(c.name)), c.path) << c.name;
}

TEST(FolderChain, ListsEachFolderOnTheWayOutermostFirst) {
  const struct {
    const wchar_t* folder;
    std::vector<std::wstring> chain;
  } cases[] = {
      {L"C:\\Users\\Zoë\\AppData\\Local\\Quenmoor\\Nestwork",
       {L"C:\\Users", L"C:\\Users\\Zoë", L"C:\\Users\\Zoë\\AppData", L"C:\\Users\\Zoë\\AppData\\Local",
        L"C:\\Users\\Zoë\\AppData\\Local\\Quenmoor", L"C:\\Users\\Zoë\\AppData\\Local\\Quenmoor\\Nestwork"}},
      {L"C:\\", {}},
      {L"C:\\a\\\\b\\", {L"C:\\a", L"C:\\a\\\\b"}},
      {L"C:/a/b", {L"C:/a", L"C:/a/b"}},
      {L"\\\\server\\share\\home\\x", {L"\\\\server\\share\\home", L"\\\\server\\share\\home\\x"}},
      {L"\\\\server\\share", {}},
      {L"\\Quenmoor\\Nestwork", {L"\\Quenmoor", L"\\Quenmoor\\Nestwork"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Std(FolderChain(c.folder)), c.chain) << Std(Text(c.folder));
}

// A folder of `length` characters.
Text FolderOfLength(std::size_t length) {
  return ToText(L"C:\\" + std::wstring(length - 3, L'f'));
}

TEST(InstallPathsFit, AFileMayHave259CharactersAndAFolder247) {
  const List<Text> files = {L"Nestwork.exe", L"Uninstall.exe", L"app\\assets\\tree-model.js"};
  // The longest file, "app\assets\tree-model.js", has 24 characters after the folder and its backslash.
  EXPECT_TRUE(InstallPathsFit(FolderOfLength(234), files));
  EXPECT_FALSE(InstallPathsFit(FolderOfLength(235), files));
  // Short names in a deep folder: the folder on the way runs out first.
  const List<Text> deep = {ToText(std::wstring(40, L'd') + L"\\a")};
  EXPECT_TRUE(InstallPathsFit(FolderOfLength(206), deep));
  EXPECT_FALSE(InstallPathsFit(FolderOfLength(207), deep));
  EXPECT_TRUE(InstallPathsFit(FolderOfLength(247), {}));
  EXPECT_FALSE(InstallPathsFit(FolderOfLength(248), {}));
}

TEST(SpaceNeeded, RoundsEachFileUpToWholeClusters) {
  EXPECT_EQ(SpaceNeeded({}), 0u);
  EXPECT_EQ(SpaceNeeded({0}), 0u);
  EXPECT_EQ(SpaceNeeded({1, 4096, 4097}), 4096u + 4096u + 8192u);
  EXPECT_EQ(SpaceNeeded({(1ull << 32) + 1}), (1ull << 32) + 4096u);
}

}  // namespace
}  // namespace nestwork
