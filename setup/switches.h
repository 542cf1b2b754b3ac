// What the setup program was asked to do on its command line. Free of <windows.h>, so that it is tested
// natively.
#pragma once

namespace nestwork {

inline constexpr wchar_t kSilentSwitch[] = L"/S";
inline constexpr wchar_t kHelpSwitch[] = L"/?";

enum class SetupRequest {
  kWindow,   // no switch: the setup window
  kSilent,   // /S: the same sequence without a window
  kHelp,     // /?: the switches in a message box
  kUnknown,  // anything else: refused, with the switches in a message box
};

// From the command line as Windows hands it to the program (GetCommandLineW: its own path first, in
// double quotes when it holds spaces). Switches are matched ignoring letter case.
SetupRequest RequestFromCommandLine(const wchar_t* commandLine);

}  // namespace nestwork
