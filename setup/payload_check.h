// Whether the payload built into the setup program is still what the build put there, and its files as
// they are installed. Free of <windows.h>, so that it is tested natively.
#pragma once

#include <cstdint>

#include "payload.h"
#include "text.h"

namespace nestwork {

// SHA-256 of the bytes, as 64 lower-case hex digits.
ByteText Sha256Hex(const unsigned char* bytes, std::uint64_t size);

// One file to install: its name in the payload's table and its bytes in the inflated stream.
struct PayloadFile {
  const char* name;
  const unsigned char* bytes;
  std::uint64_t size;
};

// One line per file, in table order: the name, a tab, the size in decimal, a tab, the SHA-256 of the
// bytes, a line feed. The build computes the same listing from the files (make_payload.cmake).
ByteText PayloadListing(const List<PayloadFile>& files);

// The payload's files, inflated and checked.
class UnpackedPayload {
 public:
  // True when the table, its names and the stream lie within the payload's bounds (so that a damaged
  // table is never followed outside them), every file lies within the inflated stream, the stream
  // inflates to exactly its size, and the SHA-256 of the listing is the build's digest.
  bool Unpack(const Payload& payload);
  const List<PayloadFile>& files() const { return files_; }

 private:
  ByteText bytes_;
  List<PayloadFile> files_;
};

}  // namespace nestwork
