// What an install needs before it touches the disk: where each payload file goes, which folders lie on
// the way, whether the paths stay within Windows' limits, and how much room the files take. Free of
// <windows.h>, so that it is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text.h"

namespace nestwork {

// Without a long-path manifest Windows refuses a file path of more than 259 characters (MAX_PATH with
// its terminator), and CreateDirectoryW a folder path of more than 247 (room for an 8.3 name is kept).
constexpr std::size_t kMaxFilePathLength = 259;
constexpr std::size_t kMaxFolderPathLength = 247;

// Files take whole clusters; 4 KiB is NTFS's usual cluster size (and a tmpfs page).
constexpr std::uint64_t kClusterBytes = 4096;

// A payload name as a path below the install folder: the pieces between "/" joined with "\", empty
// pieces dropped.
Text RelativePathFromName(const char* name);

// Every folder on the way to `folder`, outermost first, ending with `folder` itself. The drive ("C:")
// and a share ("\\server\share") are not folders to make, and so not in the list.
List<Text> FolderChain(const Text& folder);

// Whether each file below `installFolder` (paths relative to it), and each folder on the way to it,
// stays within the limits above.
bool InstallPathsFit(const Text& installFolder, const List<Text>& relativeFiles);

// What files of these sizes take on disk: each rounded up to whole clusters.
std::uint64_t SpaceNeeded(const List<std::uint64_t>& sizes);

}  // namespace nestwork
