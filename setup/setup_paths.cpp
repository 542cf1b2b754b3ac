#include "setup_paths.h"

#include "product.h"

namespace nestwork {

SetupPaths PathsFromLocalAppData(const Text& localAppData) {
  SetupPaths paths;
  paths.installFolder = localAppData + kInstallFolderSuffix;
  paths.launcherPath = paths.installFolder + kLauncherSuffix;
  paths.uninstallerPath = paths.installFolder + kUninstallerSuffix;
  return paths;
}

Text ProfileFolder(const Text& installFolder) {
  return installFolder + kProfileSuffix;
}

Text TempUninstallerPath(const Text& localAppData) {
  return localAppData + kTempUninstallerSuffix;
}

Text FileNamePart(const Text& path) {
  const std::size_t separator = path.LastSeparator();
  return separator == Text::kNone ? path : path.From(separator + 1);
}

Text Quoted(const Text& path) {
  return L"\"" + path + L"\"";
}

}  // namespace nestwork
