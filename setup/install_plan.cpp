#include "install_plan.h"

namespace nestwork {

namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Where the folders to make begin: after "C:", or after "\\server\share".
std::size_t RootLength(const Text& path) {
  if (path.size() >= 2 && path[1] == L':') return 2;
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
  std::size_t separators = 0;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (IsSeparator(path[i]) && ++separators == 2) return i;
  }
  return path.size();
}

}  // namespace

Text RelativePathFromName(const char* name) {
  Text path;
  bool pieceStarted = false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '/') {
      pieceStarted = false;
      continue;
    }
    if (!pieceStarted && !path.empty()) path += L'\\';
    pieceStarted = true;
    // ASCII names: each byte is the UTF-16 unit of the same value.
    path += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  }
  return path;
}

List<Text> FolderChain(const Text& folder) {
  const std::size_t root = RootLength(folder);
  List<Text> chain;
  for (std::size_t i = root + 1; i < folder.size(); ++i) {
    if (IsSeparator(folder[i]) && !IsSeparator(folder[i - 1])) chain.Add(folder.Prefix(i));
  }
  if (folder.size() > root && !IsSeparator(folder[folder.size() - 1])) chain.Add(Text(folder));
  return chain;
}

bool InstallPathsFit(const Text& installFolder, const List<Text>& relativeFiles) {
  if (installFolder.size() > kMaxFolderPathLength) return false;
  const std::size_t base = installFolder.size() + 1;
  for (const Text& file : relativeFiles) {
    if (base + file.size() > kMaxFilePathLength) return false;
    for (std::size_t i = 0; i < file.size(); ++i) {
      if (file[i] == L'\\' && base + i > kMaxFolderPathLength) return false;
    }
  }
  return true;
}

std::uint64_t SpaceNeeded(const List<std::uint64_t>& sizes) {
  std::uint64_t total = 0;
  for (std::uint64_t size : sizes) total += (size + kClusterBytes - 1) / kClusterBytes * kClusterBytes;
  return total;
}

}  // namespace nestwork
