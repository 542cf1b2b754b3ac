#include "setup_paths.h"

#include "product.h"

namespace nestwork {

SetupPaths PathsFromLocalAppData(const Text& localAppData) {
  const Text installFolder = localAppData + kInstallFolderSuffix;
  return {installFolder, installFolder + kLauncherSuffix, installFolder + kUninstallerSuffix};
}

Text ProfileFolder(const Text& installFolder) {
  return installFolder + kProfileSuffix;
}

Text TempUninstallerPath(const Text& localAppData) {
  return localAppData + kTempUninstallerSuffix;
}

Text FileNamePart(const Text& path) {
  const std::size_t separator = path.LastSeparator();
  return path.From(separator == Text::kNone ? 0 : separator + 1);
}

Text Quoted(const Text& path) {
  Text quoted = L"\"";
  quoted += path;
  quoted += L'"';
  return quoted;
}

}  // namespace nestwork
