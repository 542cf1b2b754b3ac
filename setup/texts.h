// Every text the setup program shows. Free of <windows.h>.
#pragma once

#include <cstdint>

#include "install_plan.h"
#include "text.h"

namespace nestwork {

inline constexpr wchar_t kWindowClassName[] = L"NestworkSetupWindow";
inline constexpr wchar_t kFontFace[] = L"Segoe UI";

inline constexpr wchar_t kCannotStart[] = L"Nestwork Setup could not start.";
inline constexpr wchar_t kCannotOpenWindow[] = L"Nestwork Setup could not open its window.";
inline constexpr wchar_t kAlreadyRunning[] =
    L"Nestwork Setup is already running for this account. Finish or close it, then try again.";

struct ModeTexts {
  const wchar_t* windowTitle;
  const wchar_t* title;
  const wchar_t* subtitle;
  const wchar_t* intro;
  const wchar_t* action;
  const wchar_t* cancel;
  const wchar_t* finishedAction;
};

inline constexpr ModeTexts kInstallTexts = {
    L"Nestwork Setup",
    L"Nestwork",
    L"Folder and file planner",
    L"Installs Nestwork for this account only — no administrator rights needed. Start menu and desktop "
    L"shortcuts are added, and plans you save stay on this PC.",
    L"Install",
    L"Cancel",
    L"Open Nestwork",
};

inline constexpr ModeTexts kUninstallTexts = {
    L"Remove Nestwork",
    L"Remove Nestwork",
    L"Uninstall the app",
    L"This removes Nestwork from this account. Your saved plans are kept in the app folder.",
    L"Remove",
    L"Close",
    L"Close",
};

inline constexpr wchar_t kFinishedCancel[] = L"Close";

// Install progress and outcome.
inline constexpr wchar_t kSetupDamaged[] = L"The setup program is damaged. Download it again.";
inline constexpr wchar_t kNoLocalAppDataInstall[] =
    L"Windows did not report a local app data folder, so Nestwork cannot install.";
inline constexpr wchar_t kCopyingFiles[] = L"Copying files…";
inline constexpr wchar_t kCouldNotWriteUninstaller[] = L"Could not write the uninstaller.";
inline constexpr wchar_t kCreatingShortcuts[] = L"Creating shortcuts…";
inline constexpr wchar_t kCouldNotCreateStartMenuShortcut[] = L"Could not create the Start menu shortcut.";
inline constexpr wchar_t kCouldNotCreateDesktopShortcut[] = L"Could not create the desktop shortcut.";
inline constexpr wchar_t kRegistering[] = L"Registering the uninstaller…";
inline constexpr wchar_t kCouldNotRegister[] = L"Could not register the uninstaller.";
inline constexpr wchar_t kInstalled[] = L"Installed. Start it from the Start menu, or open it now.";

// Uninstall progress and outcome.
inline constexpr wchar_t kNoLocalAppDataUninstall[] =
    L"Windows did not report a local app data folder, so Nestwork cannot be removed.";
inline constexpr wchar_t kRemoving[] = L"Removing Nestwork…";

inline constexpr wchar_t kShortcutDescription[] = L"Nestwork — folder and file planner";
inline constexpr wchar_t kShortcutFileName[] = L"\\Nestwork.lnk";
inline constexpr wchar_t kStartMenuBelowRoaming[] = L"\\Microsoft\\Windows\\Start Menu\\Programs";

// The failures of one payload file start with a small letter and name the file as the payload does.
inline constexpr wchar_t kCannotCreate[] = L"cannot create ";
inline constexpr wchar_t kCannotWrite[] = L"cannot write ";
inline constexpr wchar_t kCannotReplace[] = L"cannot replace ";

// The switches, for /? (and for a switch the program does not know), under the program's own file name.
inline Text SwitchesText(const Text& programName, bool uninstallMode) {
  return programName + L" [/S]\n\n/S\t" +
         (uninstallMode ? L"removes Nestwork without a window" : L"installs Nestwork without a window") +
         L"\n/?\tshows this help\n\nExit codes: 0 done, 1 failed, 2 refused (another Nestwork Setup is running, "
         L"or a switch it does not know). Started from a console, it writes its texts there.";
}

inline Text PathTooLongText() {
  return L"The install folder's path is too long, so Nestwork cannot install: its files would pass " +
         DecimalText<wchar_t>(kMaxFilePathLength) + L" characters.";
}

// In kilobytes of 1,024 bytes, rounded up.
inline Text NotEnoughSpaceText(std::uint64_t bytesNeeded) {
  return L"There is not enough free space on the install folder's drive, so Nestwork cannot install: it needs " +
         DecimalText<wchar_t>((bytesNeeded + 1023) / 1024) + L" KB.";
}

inline Text CouldNotCreateText(const Text& installFolder) {
  return L"Could not create " + installFolder + L".";
}

inline Text RemovedText(const Text& profileFolder) {
  return L"Nestwork has been removed. Your saved plans were kept in the app folder: " + profileFolder;
}

}  // namespace nestwork
