// Bench tool: a program that does nothing, started the way the launcher starts (the same entry point,
// resources and system DLLs). Starting and ending it under Wine is the floor under the launcher's time.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>

namespace {

// One function of each DLL the launcher imports besides kernel32, so that the loader maps the same
// DLLs (bench/windows.bench.js compares the two import lists).
const void* volatile kImports[] = {
    reinterpret_cast<const void*>(&RegGetValueW),   // advapi32
    reinterpret_cast<const void*>(&std::malloc),    // msvcrt
    reinterpret_cast<const void*>(&CoTaskMemFree),  // ole32
    reinterpret_cast<const void*>(&ShellExecuteW),  // shell32
    reinterpret_cast<const void*>(&MessageBoxW),    // user32
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return kImports[0] == nullptr ? 1 : 0;
}
