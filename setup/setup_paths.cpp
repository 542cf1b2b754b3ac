#include "setup_paths.h"

#include "product.h"

namespace nestwork {

SetupPaths PathsFromLocalAppData(const std::wstring& localAppData) {
  SetupPaths paths;
  paths.installFolder = localAppData + kInstallFolderSuffix;
  paths.launcherPath = paths.installFolder + kLauncherSuffix;
  paths.uninstallerPath = paths.installFolder + kUninstallerSuffix;
  return paths;
}

std::wstring ProfileFolder(const std::wstring& installFolder) {
  return installFolder + kProfileSuffix;
}

std::wstring TempUninstallerPath(const std::wstring& localAppData) {
  return localAppData + kTempUninstallerSuffix;
}

std::wstring FileNamePart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Quoted(const std::wstring& path) {
  return L"\"" + path + L"\"";
}

}  // namespace nestwork
