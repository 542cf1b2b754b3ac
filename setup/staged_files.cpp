#include "staged_files.h"

#include "install_plan.h"
#include "product.h"
#include "win32.h"

namespace nestwork {

namespace {

// GetTempFileNameW makes "nwXXXX.tmp" (and leftovers "oldXXXX.tmp"): at most eleven characters, fewer
// than any file of the install, so that staging never makes a path longer than the files it replaces.
constexpr wchar_t kStagingPrefix[] = L"nw";
// WriteFile takes at most 4 GiB minus one per call; a gigabyte at a time keeps well within it.
constexpr std::uint64_t kWriteChunk = 1u << 30;

bool WriteAll(HANDLE file, const unsigned char* bytes, std::uint64_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size < kWriteChunk ? size : kWriteChunk);
    DWORD written = 0;
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written != chunk) return false;
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

HANDLE OpenForWriting(const Text& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A staged file reaches the disk before anything is swapped: a full disk shows up here, not later.
bool WriteAndFlush(const Text& path, const unsigned char* bytes, std::uint64_t size) {
  const OwnedHandle file(OpenForWriting(path, TRUNCATE_EXISTING));
  return file.valid() && WriteAll(file.get(), bytes, size) && FlushFileBuffers(file.get());
}

bool Flush(const Text& path) {
  const OwnedHandle file(OpenForWriting(path, OPEN_EXISTING));
  return file.valid() && FlushFileBuffers(file.get());
}

// `attributes` are the file's own, as read just before.
bool DeleteClearingReadOnly(const Text& path, DWORD attributes) {
  ClearReadOnly(path, attributes);
  return DeleteFileW(path.c_str()) != 0;
}

// A new, empty file with a name of its own in `folder`; empty text when none can be made. The name can
// come back even when the file could not be made (a full disk), so the file is looked for.
Text NewTemporaryFile(const Text& folder, const wchar_t* prefix) {
  wchar_t name[MAX_PATH] = {};
  if (GetTempFileNameW(folder.c_str(), prefix, 0, name) == 0 || !PathExists(name)) return Text();
  return name;
}

}  // namespace

void ClearReadOnly(const Text& path, DWORD attributes) {
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
}

StagedFiles::StagedFiles(const Text& stagingFolder) : stagingFolder_(stagingFolder) {}

StagedFiles::~StagedFiles() {
  if (!committed_) RollBack();
}

bool StagedFiles::CreateFolders(const Text& folder) {
  // Most files go into a folder an earlier file already needed: nothing on the way to it is missing.
  if (IsFolder(folder)) return true;
  for (Text& step : FolderChain(folder)) {
    if (CreateDirectoryW(step.c_str(), nullptr)) {
      createdFolders_.Add(static_cast<Text&&>(step));
    } else if (!IsFolder(step)) {
      return false;
    }
  }
  return true;
}

const Text* StagedFiles::AddEntry(const Text& target) {
  if (IsFolder(target)) return nullptr;
  Text staged = NewTemporaryFile(stagingFolder_, kStagingPrefix);
  if (staged.empty()) return nullptr;
  return &entries_.Add({target, static_cast<Text&&>(staged), Text(), 0, false}).staged;
}

StageResult StagedFiles::StageBytes(const Text& target, const unsigned char* bytes, std::uint64_t size) {
  const Text* staged = AddEntry(target);
  if (staged == nullptr) return StageResult::kCannotCreate;
  return WriteAndFlush(*staged, bytes, size) ? StageResult::kStaged : StageResult::kCannotWrite;
}

StageResult StagedFiles::StageCopy(const Text& target, const Text& source) {
  const Text* staged = AddEntry(target);
  if (staged == nullptr) return StageResult::kCannotCreate;
  const bool copied = CopyFileW(source.c_str(), staged->c_str(), FALSE) && Flush(*staged);
  return copied ? StageResult::kStaged : StageResult::kCannotWrite;
}

bool StagedFiles::SwapIn(std::size_t& failedIndex) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    failedIndex = i;
    const DWORD attributes = GetFileAttributesW(entry.target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
      // A running program's file cannot be overwritten, but it can be renamed; a read-only file is
      // renamed with its attribute cleared, so that it can be deleted afterwards. Set aside under a
      // leftover's name, it is one already should it stay in use.
      entry.aside = NewTemporaryFile(stagingFolder_, kLeftoverPrefix);
      if (entry.aside.empty()) return false;
      entry.asideAttributes = attributes;
      ClearReadOnly(entry.target, attributes);
      if (!MoveFileExW(entry.target.c_str(), entry.aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        SetFileAttributesW(entry.target.c_str(), attributes);
        DeleteFileW(entry.aside.c_str());
        entry.aside = Text();
        return false;
      }
    }
    if (!MoveFileExW(entry.staged.c_str(), entry.target.c_str(), 0)) return false;
    entry.placed = true;
  }
  return true;
}

void StagedFiles::Commit() {
  committed_ = true;
  for (const Entry& entry : entries_) {
    if (entry.aside.empty()) continue;
    DeleteClearingReadOnly(entry.aside, GetFileAttributesW(entry.aside.c_str()));
  }
}

void StagedFiles::RollBack() {
  for (Entry* entry = entries_.end(); entry-- != entries_.begin();) {
    if (entry->placed && entry->aside.empty()) DeleteFileW(entry->target.c_str());
    if (!entry->aside.empty()) {
      MoveFileExW(entry->aside.c_str(), entry->target.c_str(), entry->placed ? MOVEFILE_REPLACE_EXISTING : 0);
      SetFileAttributesW(entry->target.c_str(), entry->asideAttributes);
    }
    if (!entry->placed) DeleteFileW(entry->staged.c_str());
  }
  // Only folders this run made, innermost first; RemoveDirectoryW leaves any that are not empty.
  for (const Text* folder = createdFolders_.end(); folder-- != createdFolders_.begin();) {
    RemoveDirectoryW(folder->c_str());
  }
}

bool DeleteOrSetAside(const Text& path, const Text& asideFolder, List<Text>& left) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (DeleteClearingReadOnly(path, attributes)) return false;
  // Renamed, so that a file installed under the same name later is never the one a cleanup deletes.
  Text aside = NewTemporaryFile(asideFolder, kLeftoverPrefix);
  if (!aside.empty() && MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    left.Add(static_cast<Text&&>(aside));
    return true;
  }
  if (!aside.empty()) DeleteFileW(aside.c_str());
  left.Add(Text(path));
  return true;
}

}  // namespace nestwork
