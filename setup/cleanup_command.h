// The command that removes what an uninstall had to leave (a program in use, the running uninstaller
// itself), for the account's RunOnce value: Windows runs it at the next sign-in, with the account's own
// rights. Free of <windows.h>, so that it is tested natively.
#pragma once

#include "text.h"

namespace nestwork {

inline constexpr wchar_t kRunOnceKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr wchar_t kRunOnceValue[] = L"Nestwork";

// cmd.exe, without its AutoRun commands and delayed expansion: "del" for each file, then "rmdir" for each
// folder, in the order given (a folder goes only when it is empty by then, so a profile folder keeps the
// install folder). Each path is in double quotes, which no Windows path holds; inside them cmd reads every
// character as it is but still expands %NAME%, so a path holding "%" is left out. Empty when no path is left.
Text CleanupCommand(const Text& commandProcessor, const List<Text>& files, const List<Text>& folders);

}  // namespace nestwork
