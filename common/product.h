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

}  // namespace nestwork
#endif
