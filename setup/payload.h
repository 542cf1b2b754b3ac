// The files the setup program installs, as read-only data built into it: one raw deflate stream of every
// file's bytes, one after another in table order, and the table of their names, places and sizes. The
// table itself is generated at build time (make_payload.cmake); the code sees only this view of it.
#pragma once

#include <cstdint>

namespace nestwork {

struct PayloadEntry {
  const char* name;      // relative to the install folder, ASCII, "/" as separator
  std::uint64_t offset;  // where the file's bytes begin in the inflated stream
  std::uint64_t size;
};

// The payload as the build lays it out: the stream, every entry's name and the table itself lie between
// begin and end. digest is the build's SHA-256 of the payload's listing (payload_check.h), as 64
// lower-case hex digits.
struct Payload {
  const PayloadEntry* entries;
  std::uint64_t count;
  const unsigned char* stream;  // raw deflate (RFC 1951)
  std::uint64_t streamSize;
  std::uint64_t inflatedSize;
  const unsigned char* begin;
  const unsigned char* end;
  const char* digest;
};

// The payload built into this program (payload_table.cpp, generated).
Payload BuiltInPayload();

}  // namespace nestwork
