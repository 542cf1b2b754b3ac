#include "payload_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "payload_inflate.h"
#include "text_for_tests.h"

namespace nestwork {
namespace {

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Digests from sha256sum and Python's hashlib.
TEST(Sha256Hex, MatchesKnownDigestsAcrossBlockBoundaries) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // 55 bytes leave room for the length in the last block, 56 do not; 64 fill a block exactly.
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Std(Sha256Hex(Bytes(c.input), c.input.size())), c.digest) << c.input.size();
}

// A raw deflate stream (RFC 1951) of the bytes, as zopfli makes it at build time.
std::vector<unsigned char> Deflated(const std::string& bytes) {
  z_stream stream = {};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<unsigned char> out(deflateBound(&stream, bytes.size()));
  stream.next_in = const_cast<Bytef*>(Bytes(bytes));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Text that deflate cannot shrink much, with repeats further apart than its 32 KiB window.
std::string SampleText(std::size_t size) {
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += "word" + std::to_string(state >> 20) + (state & 0x100 ? "\n" : " ");
  }
  text.resize(size);
  return text;
}

TEST(InflateExactly, GivesBackTheBytesAndNothingElse) {
  const std::string text = SampleText(300000);
  const std::vector<unsigned char> stream = Deflated(text);
  std::vector<unsigned char> out(text.size() + 1);
  ASSERT_TRUE(InflateExactly(stream.data(), stream.size(), out.data(), text.size()));
  EXPECT_EQ(std::string(out.begin(), out.end() - 1), text);
  EXPECT_FALSE(InflateExactly(stream.data(), stream.size(), out.data(), text.size() - 1)) << "fewer bytes than it holds";
  EXPECT_FALSE(InflateExactly(stream.data(), stream.size(), out.data(), text.size() + 1)) << "more bytes than it holds";
  EXPECT_FALSE(InflateExactly(stream.data(), stream.size() / 2, out.data(), text.size())) << "a stream cut short";
}

// A payload laid out as the build lays it out: the stream, names and the table in one block of memory.
class SamplePayload {
 public:
  SamplePayload() : block_(512, 0) {
    stream_ = Deflated("abc");            // the bytes of Nestwork.exe; app/index.html is empty
    std::memcpy(block_.data(), stream_.data(), stream_.size());
    Put(256, "app/index.html");           // name 0
    Put(280, "Nestwork.exe");             // name 1
    entries_ = reinterpret_cast<PayloadEntry*>(block_.data() + 320);
    entries_[0] = {Name(256), 3, 0};
    entries_[1] = {Name(280), 0, 3};
  }

  // sha256sum of the listing "app/index.html\t0\t<SHA-256 of nothing>\nNestwork.exe\t3\t<SHA-256 of abc>\n".
  Payload View() {
    return {entries_, 2, block_.data(), stream_.size(), 3, block_.data(), block_.data() + 320 + 2 * sizeof(PayloadEntry),
            "8c27aaf7c03446f9344c6adc441b0b8ef04d308a00c34c3e3298564273c75a77"};
  }
  unsigned char* Byte(std::size_t offset) { return block_.data() + offset; }
  PayloadEntry* Entries() { return entries_; }

 private:
  void Put(std::size_t offset, const char* text) { std::memcpy(block_.data() + offset, text, std::strlen(text)); }
  const char* Name(std::size_t offset) { return reinterpret_cast<const char*>(block_.data() + offset); }

  std::vector<unsigned char> block_;
  std::vector<unsigned char> stream_;
  PayloadEntry* entries_;
};

std::vector<std::string> Contents(const List<PayloadFile>& files) {
  std::vector<std::string> contents;
  for (const PayloadFile& file : files) {
    contents.push_back(std::string(file.name) + "=" + std::string(reinterpret_cast<const char*>(file.bytes), file.size));
  }
  return contents;
}

TEST(PayloadListing, NamesSizesAndDigestsInTableOrder) {
  SamplePayload sample;
  UnpackedPayload unpacked;
  ASSERT_TRUE(unpacked.Unpack(sample.View()));
  EXPECT_EQ(Std(PayloadListing(unpacked.files())),
            "app/index.html\t0\te3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
            "Nestwork.exe\t3\tba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
}

TEST(UnpackedPayload, GivesEveryFileOfThePayloadAsBuilt) {
  SamplePayload sample;
  UnpackedPayload unpacked;
  ASSERT_TRUE(unpacked.Unpack(sample.View()));
  EXPECT_EQ(Contents(unpacked.files()), (std::vector<std::string>{"app/index.html=", "Nestwork.exe=abc"}));
}

TEST(UnpackedPayload, FailsForAnyDamage) {
  const struct {
    const char* what;
    void (*damage)(SamplePayload&, Payload&);
  } cases[] = {
      {"a flipped byte of the stream", [](SamplePayload& s, Payload&) { *s.Byte(1) ^= 0x20; }},
      {"a stream cut short", [](SamplePayload&, Payload& p) { p.streamSize -= 1; }},
      {"a byte after the stream's end", [](SamplePayload&, Payload& p) { p.streamSize += 1; }},
      {"a stream outside the payload", [](SamplePayload&, Payload& p) { p.stream -= 4096; }},
      {"an inflated size the stream does not fill", [](SamplePayload&, Payload& p) { p.inflatedSize = 4; }},
      // Refused before any memory is taken for it.
      {"an inflated size no stream of its size can have", [](SamplePayload&, Payload& p) { p.inflatedSize = 1ull << 40; }},
      {"a changed name", [](SamplePayload& s, Payload&) { *s.Byte(257) = 'q'; }},
      {"a size cut short", [](SamplePayload& s, Payload&) { s.Entries()[1].size = 2; }},
      {"a size past the inflated stream", [](SamplePayload& s, Payload&) { s.Entries()[1].size = 1u << 30; }},
      {"a file running past the inflated stream", [](SamplePayload& s, Payload&) { s.Entries()[1].offset = 1; }},
      {"a name outside the payload", [](SamplePayload& s, Payload&) { s.Entries()[0].name = "app/index.html"; }},
      {"a count past the table", [](SamplePayload&, Payload& p) { p.count = 1000; }},
      {"an entry left out", [](SamplePayload&, Payload& p) { p.count = 1; }},
      {"another digest", [](SamplePayload&, Payload& p) { p.digest = "8c27"; }},
  };
  for (const auto& c : cases) {
    SamplePayload sample;
    Payload payload = sample.View();
    c.damage(sample, payload);
    UnpackedPayload unpacked;
    EXPECT_FALSE(unpacked.Unpack(payload)) << c.what;
  }
}

}  // namespace
}  // namespace nestwork
