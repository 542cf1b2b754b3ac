#include "setup_paths.h"

#include <gtest/gtest.h>

#include "text_for_tests.h"

namespace nestwork {
namespace {

TEST(FileNamePart, TakesWhatFollowsTheLastSlashOfEitherKind) {
  const struct {
    const wchar_t* path;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\Users\\x\\Downloads\\Nestwork-Setup.exe", L"Nestwork-Setup.exe"},
      {L"C:/Users/x/Uninstall.exe", L"Uninstall.exe"},
      {L"C:\\a/b\\c/UNINSTALL.EXE", L"UNINSTALL.EXE"},
      {L"C:/a/b\\uninstall.exe", L"uninstall.exe"},
      {L"\\\\server\\share\\Uninstall.exe.bak", L"Uninstall.exe.bak"},
      {L"Uninstall.exe", L"Uninstall.exe"},
      {L"C:\\folder\\", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Std(FileNamePart(c.path)), c.expected) << Std(Text(c.path));
}

}  // namespace
}  // namespace nestwork
