#include "payload_check.h"

#include <cstring>

#include "payload_inflate.h"

namespace nestwork {

namespace {

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitialState[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

std::uint32_t RotateRight(std::uint32_t value, int bits) {
  return (value >> bits) | (value << (32 - bits));
}

// One 64-byte block into the running state.
void CompressBlock(std::uint32_t state[8], const unsigned char* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
           (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t v[8];
  std::memcpy(v, state, sizeof v);
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = RotateRight(v[4], 6) ^ RotateRight(v[4], 11) ^ RotateRight(v[4], 25);
    const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choice + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = RotateRight(v[0], 2) ^ RotateRight(v[0], 13) ^ RotateRight(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    std::memmove(v + 1, v, 7 * sizeof v[0]);
    v[4] += t1;
    v[0] = t1 + s0 + majority;
  }
  for (int i = 0; i < 8; ++i) state[i] += v[i];
}

std::uintptr_t Address(const void* pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

// [pointer, pointer + size) inside [begin, end).
bool Within(const void* pointer, std::uint64_t size, const Payload& payload) {
  const std::uintptr_t at = Address(pointer);
  if (at < Address(payload.begin) || at > Address(payload.end)) return false;
  return size <= Address(payload.end) - at;
}

bool NameWithin(const char* name, const Payload& payload) {
  return Within(name, 0, payload) && std::memchr(name, '\0', Address(payload.end) - Address(name)) != nullptr;
}

bool TableWithin(const Payload& payload) {
  if (!Within(payload.stream, payload.streamSize, payload) || !Within(payload.entries, 0, payload)) return false;
  if (payload.count > (Address(payload.end) - Address(payload.entries)) / sizeof(PayloadEntry)) return false;
  for (std::uint64_t i = 0; i < payload.count; ++i) {
    const PayloadEntry& entry = payload.entries[i];
    if (!NameWithin(entry.name, payload)) return false;
    if (entry.size > payload.inflatedSize || entry.offset > payload.inflatedSize - entry.size) return false;
  }
  return true;
}

}  // namespace

ByteText Sha256Hex(const unsigned char* bytes, std::uint64_t size) {
  std::uint32_t state[8];
  std::memcpy(state, kInitialState, sizeof state);
  std::uint64_t whole = size / 64;
  for (std::uint64_t i = 0; i < whole; ++i) CompressBlock(state, bytes + i * 64);
  // The rest, a 1 bit, zeros, and the length in bits: one block, or two when the rest is long.
  unsigned char tail[128] = {};
  const std::uint64_t rest = size % 64;
  if (rest > 0) std::memcpy(tail, bytes + whole * 64, rest);
  tail[rest] = 0x80;
  const std::uint64_t tailLength = rest < 56 ? 64 : 128;
  const std::uint64_t bits = size * 8;
  for (int i = 0; i < 8; ++i) tail[tailLength - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  CompressBlock(state, tail);
  if (tailLength == 128) CompressBlock(state, tail + 64);

  char hex[64];
  for (int i = 0; i < 8; ++i) {
    for (int nibble = 0; nibble < 8; ++nibble) {
      const unsigned digit = (state[i] >> (28 - 4 * nibble)) & 0xF;
      hex[i * 8 + nibble] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
  }
  return ByteText(hex, sizeof hex);
}

ByteText PayloadListing(const List<PayloadFile>& files) {
  ByteText listing;
  for (const PayloadFile& file : files) {
    listing += file.name;
    listing += '\t';
    listing += DecimalText<char>(file.size);
    listing += '\t';
    listing += Sha256Hex(file.bytes, file.size);
    listing += '\n';
  }
  return listing;
}

bool UnpackedPayload::Unpack(const Payload& payload) {
  if (payload.begin == nullptr || Address(payload.end) < Address(payload.begin) || !TableWithin(payload)) return false;
  // Checked before the room is taken, so that a damaged size never asks for more memory than can be.
  if (payload.inflatedSize / kMaxInflateRatio > payload.streamSize) return false;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(bytes_.Fill(payload.inflatedSize));
  if (!InflateExactly(payload.stream, payload.streamSize, bytes, payload.inflatedSize)) return false;
  for (std::uint64_t i = 0; i < payload.count; ++i) {
    const PayloadEntry& entry = payload.entries[i];
    files_.Add({entry.name, bytes + entry.offset, entry.size});
  }
  const ByteText listing = PayloadListing(files_);
  return Sha256Hex(reinterpret_cast<const unsigned char*>(listing.c_str()), listing.size()) == payload.digest;
}

}  // namespace nestwork
