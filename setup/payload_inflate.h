// Inflating the payload's stream, with zlib. Free of <windows.h>, so that it is tested natively.
#pragma once

#include <cstdint>

namespace nestwork {

// Deflate packs at most 258 bytes into 2 bits (a little over 1,032 to 1): a stream that claims to inflate
// to more than this many times its size is damaged.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Inflates a raw deflate stream (RFC 1951) into exactly `outSize` bytes. False when the stream is damaged,
// ends before its last block, gives fewer or more bytes, or has bytes left after its last block.
bool InflateExactly(const unsigned char* stream, std::uint64_t streamSize, unsigned char* out, std::uint64_t outSize);

}  // namespace nestwork
