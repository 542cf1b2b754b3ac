#include "setup_paths.h"

namespace nestwork {

namespace {
constexpr wchar_t kInstallSuffix[] = L"\\Quenmoor\\Nestwork";
constexpr wchar_t kLauncherName[] = L"\\Nestwork.exe";
constexpr wchar_t kUninstallerName[] = L"\\Uninstall.exe";
constexpr wchar_t kProfileName[] = L"\\profile";
constexpr wchar_t kTempUninstaller[] = L"\\Temp\\Nestwork-uninstall.exe";
}  // namespace

SetupPaths PathsFromLocalAppData(const std::wstring& localAppData) {
  SetupPaths paths;
  paths.installFolder = localAppData + kInstallSuffix;
  paths.launcherPath = paths.installFolder + kLauncherName;
  paths.uninstallerPath = paths.installFolder + kUninstallerName;
  return paths;
}

std::wstring ProfileFolder(const std::wstring& installFolder) {
  return installFolder + kProfileName;
}

std::wstring TempUninstallerPath(const std::wstring& localAppData) {
  return localAppData + kTempUninstaller;
}

std::wstring FileNamePart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Quoted(const std::wstring& path) {
  return L"\"" + path + L"\"";
}

}  // namespace nestwork
