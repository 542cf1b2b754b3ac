#include "cleanup_command.h"

#include <gtest/gtest.h>

#include "text_for_tests.h"

namespace nestwork {
namespace {

const Text kCmd = L"C:\\Windows\\system32\\cmd.exe";

TEST(CleanupCommand, DeletesEachFileThenRemovesEachFolderInOrder) {
  const List<Text> files = ToTextList({L"C:\\Users\\Zoë & Co\\AppData\\Local\\Temp\\Nestwork-uninstall.exe",
                                       L"C:\\Users\\a(1)^b\\Nestwork\\old1A.tmp"});
  const List<Text> folders = ToTextList({L"C:\\Users\\a(1)^b\\Nestwork\\app", L"C:\\Users\\a(1)^b\\Nestwork"});
  EXPECT_EQ(Std(CleanupCommand(kCmd, files, folders)),
            L"\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /c "
            L"del /f /q \"C:\\Users\\Zoë & Co\\AppData\\Local\\Temp\\Nestwork-uninstall.exe\" & "
            L"del /f /q \"C:\\Users\\a(1)^b\\Nestwork\\old1A.tmp\" & "
            L"rmdir \"C:\\Users\\a(1)^b\\Nestwork\\app\" & rmdir \"C:\\Users\\a(1)^b\\Nestwork\"");
}

// cmd would expand %NAME% even inside quotes: such a path would name another file.
TEST(CleanupCommand, LeavesOutPathsThatCmdWouldExpand) {
  const List<Text> files = ToTextList({L"C:\\Users\\100%USERNAME%\\x.tmp", L"C:\\kept\\y.tmp"});
  const List<Text> folders = ToTextList({L"C:\\Users\\100%"});
  EXPECT_EQ(Std(CleanupCommand(kCmd, files, folders)),
            L"\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /c del /f /q \"C:\\kept\\y.tmp\"");
}

TEST(CleanupCommand, IsEmptyWhenNothingIsLeft) {
  EXPECT_TRUE(CleanupCommand(kCmd, List<Text>(), List<Text>()).empty());
  EXPECT_TRUE(CleanupCommand(kCmd, ToTextList({L"C:\\%a%"}), List<Text>()).empty());
}

}  // namespace
}  // namespace nestwork
