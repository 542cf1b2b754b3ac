#include "payload_inflate.h"

#include <zlib.h>

namespace nestwork {

namespace {

// A raw stream: no zlib or gzip header, and so no checksum; the payload's digest checks the bytes.
constexpr int kRawWindowBits = -15;
// zlib counts in 32 bits; the payload stays far below this, and larger sizes are refused.
constexpr std::uint64_t kMaxZlibCount = 0xFFFFFFFFu;

// zlib's own state, ended however the inflating ends.
class Inflater {
 public:
  Inflater() { ready_ = inflateInit2(&stream_, kRawWindowBits) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool Run(const unsigned char* in, std::uint64_t inSize, unsigned char* out, std::uint64_t outSize) {
    if (!ready_) return false;
    stream_.next_in = const_cast<Bytef*>(in);
    stream_.avail_in = static_cast<uInt>(inSize);
    stream_.next_out = out;
    stream_.avail_out = static_cast<uInt>(outSize);
    // Z_FINISH with room for all of it: one call inflates the whole stream, or stops at its fault.
    return inflate(&stream_, Z_FINISH) == Z_STREAM_END && stream_.avail_in == 0 && stream_.avail_out == 0;
  }

 private:
  z_stream stream_ = {};
  bool ready_ = false;
};

}  // namespace

bool InflateExactly(const unsigned char* stream, std::uint64_t streamSize, unsigned char* out, std::uint64_t outSize) {
  if (streamSize > kMaxZlibCount || outSize > kMaxZlibCount) return false;
  Inflater inflater;
  return inflater.Run(stream, streamSize, out, outSize);
}

}  // namespace nestwork
