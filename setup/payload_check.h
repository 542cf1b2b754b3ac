// Whether the payload built into the setup program is still what the build put there. Free of
// <windows.h>, so that it is tested natively.
#pragma once

#include <cstdint>

#include "payload.h"
#include "text.h"

namespace nestwork {

// SHA-256 of the bytes, as 64 lower-case hex digits.
ByteText Sha256Hex(const unsigned char* bytes, std::uint64_t size);

// One line per entry, in table order: the name, a tab, the size in decimal, a tab, the SHA-256 of the
// bytes, a line feed. The build computes the same listing from the files (make_payload.cmake).
ByteText PayloadListing(const PayloadEntry* entries, std::uint64_t count);

// True when the table, its names and every entry's bytes lie within the payload's bounds (so that a
// damaged table is never followed outside them) and the SHA-256 of the listing is the build's digest.
bool PayloadIntact(const Payload& payload);

}  // namespace nestwork
