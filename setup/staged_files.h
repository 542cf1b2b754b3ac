// Replaces a set of files all at once or not at all. Every new file is first written in full, under a
// short temporary name in one staging folder, and flushed; only then are the earlier files renamed
// aside and the new ones renamed into their places. Until Commit(), destroying the object puts every
// earlier file back as it was and removes what was staged and the folders it made.
#pragma once

#include <windows.h>

#include <cstdint>

#include "text.h"

namespace nestwork {

enum class StageResult { kStaged, kCannotCreate, kCannotWrite };

class StagedFiles {
 public:
  // Staged files and earlier files set aside are named in `stagingFolder`, which must exist before the
  // first file is staged (CreateFolders) and lie on the same drive as every target.
  explicit StagedFiles(const Text& stagingFolder);
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Makes each missing folder on the way to `folder`, outermost first; false when one cannot be made.
  bool CreateFolders(const Text& folder);

  // Writes a new file that is to take the place of `target`; a folder at `target` is never replaced.
  StageResult StageBytes(const Text& target, const unsigned char* bytes, std::uint64_t size);
  StageResult StageCopy(const Text& target, const Text& source);

  // Puts the staged files in place, in staging order; on failure returns false with the index of the
  // file that could not be put in place.
  bool SwapIn(std::size_t& failedIndex);

  // Keeps the new files. The earlier ones are deleted (read-only ones too); one that is in use, such as
  // a running program, stays in the staging folder as a leftover (kLeftoverPattern), which the next
  // launcher start or install deletes.
  void Commit();

 private:
  struct Entry {
    Text target;
    Text staged;
    Text aside;  // the earlier file during the swap; empty when there was none
    DWORD asideAttributes = 0;  // the earlier file's attributes, given back to it on a roll-back
    bool placed = false;
  };

  // A new entry for `target` with a staged file of its own, whose name it returns; null when `target`
  // is a folder or no staged file can be made. The name stays valid until the next entry is added.
  const Text* AddEntry(const Text& target);
  void RollBack();

  Text stagingFolder_;
  List<Entry> entries_;
  List<Text> createdFolders_;
  bool committed_ = false;
};

// Clears the read-only attribute of a file that has these attributes.
void ClearReadOnly(const Text& path, DWORD attributes);

// Deletes a file (never a folder), clearing its read-only attribute first. A file that still cannot go (a
// program in use) is renamed to a leftover in `asideFolder`, or stays in place when even the rename fails;
// what is left is added to `left`. True when the file is left.
bool DeleteOrSetAside(const Text& path, const Text& asideFolder, List<Text>& left);

}  // namespace nestwork
