// The files the setup program installs, as read-only data built into it. The table itself is generated
// at build time (make_payload.cmake); the code sees only the count and the array.
#pragma once

#include <cstdint>

namespace nestwork {

struct PayloadEntry {
  const char* name;            // relative to the install folder, ASCII, "/" as separator
  const unsigned char* bytes;  // the file's exact content
  std::uint64_t size;
};

}  // namespace nestwork

extern "C" const std::uint64_t nestwork_payload_count;
extern "C" const nestwork::PayloadEntry nestwork_payload_entries[];
