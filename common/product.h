// The product's names and the places it uses, written once for both programs. Free of <windows.h>;
// the resource scripts include it as well, and see only the macros.
#pragma once

#define NESTWORK_PRODUCT "Nestwork"
#define NESTWORK_COMPANY "Quenmoor"
#define NESTWORK_LAUNCHER_FILE "Nestwork.exe"
#define NESTWORK_UNINSTALLER_FILE "Uninstall.exe"
#define NESTWORK_DESCRIPTION "Nestwork - folder and file planner"

#ifndef RC_INVOKED
namespace nestwork {

// Each text is inline, so that the programs hold one copy of it, however many source files use it.

inline constexpr wchar_t kProductName[] = L"" NESTWORK_PRODUCT;
inline constexpr wchar_t kCompanyName[] = L"" NESTWORK_COMPANY;
inline constexpr wchar_t kUninstallerFileName[] = L"" NESTWORK_UNINSTALLER_FILE;

// Below the account's local application data folder.
inline constexpr wchar_t kInstallFolderSuffix[] = L"\\" NESTWORK_COMPANY L"\\" NESTWORK_PRODUCT;
inline constexpr wchar_t kTempUninstallerSuffix[] = L"\\Temp\\" NESTWORK_PRODUCT L"-uninstall.exe";

// Below the install folder.
inline constexpr wchar_t kLauncherSuffix[] = L"\\" NESTWORK_LAUNCHER_FILE;
inline constexpr wchar_t kUninstallerSuffix[] = L"\\" NESTWORK_UNINSTALLER_FILE;
inline constexpr wchar_t kAppFolderSuffix[] = L"\\app";
inline constexpr wchar_t kPageSuffix[] = L"\\app\\index.html";
inline constexpr wchar_t kProfileSuffix[] = L"\\profile";

// Files that an install or uninstall had to set aside in the install folder (a program that was running),
// named as GetTempFileNameW names them: the prefix, up to four hex digits and ".tmp". The next launcher
// start and the next install delete them; no administrator rights are needed for that.
inline constexpr wchar_t kLeftoverPrefix[] = L"old";
inline constexpr wchar_t kLeftoverPattern[] = L"\\old*.tmp";

// The setup program's mutex, one per user account (the name ends with the account's SID): a second setup
// program is refused while one runs, and the launcher leaves the install folder alone meanwhile.
inline constexpr wchar_t kSetupMutexPrefix[] = L"Global\\" NESTWORK_PRODUCT L"-Setup-";

}  // namespace nestwork
#endif
