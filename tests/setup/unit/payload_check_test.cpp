#include "payload_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// A payload laid out as the build lays it out: bytes, names and the table in one block of memory.
class SamplePayload {
 public:
  SamplePayload() : block_(512, 0) {
    Put(0, "abc");                   // bytes of Nestwork.exe
    Put(16, "app/index.html");       // name 0
    Put(40, "Nestwork.exe");         // name 1
    entries_ = reinterpret_cast<PayloadEntry*>(block_.data() + 64);
    entries_[0] = {Name(16), block_.data() + 3, 0};
    entries_[1] = {Name(40), block_.data(), 3};
  }

  // sha256sum of the listing "app/index.html\t0\t<SHA-256 of nothing>\nNestwork.exe\t3\t<SHA-256 of abc>\n".
  Payload View() {
    return {entries_, 2, block_.data(), block_.data() + 64 + 2 * sizeof(PayloadEntry),
            "8c27aaf7c03446f9344c6adc441b0b8ef04d308a00c34c3e3298564273c75a77"};
  }
  unsigned char* Byte(std::size_t offset) { return block_.data() + offset; }
  PayloadEntry* Entries() { return entries_; }

 private:
  void Put(std::size_t offset, const char* text) { std::memcpy(block_.data() + offset, text, std::strlen(text)); }
  const char* Name(std::size_t offset) { return reinterpret_cast<const char*>(block_.data() + offset); }

  std::vector<unsigned char> block_;
  PayloadEntry* entries_;
};

TEST(PayloadListing, NamesSizesAndDigestsInTableOrder) {
  SamplePayload sample;
  const Payload payload = sample.View();
  EXPECT_EQ(Std(PayloadListing(payload.entries, payload.count)),
            "app/index.html\t0\te3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
            "Nestwork.exe\t3\tba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
}

TEST(PayloadIntact, HoldsForThePayloadAsBuilt) {
  SamplePayload sample;
  EXPECT_TRUE(PayloadIntact(sample.View()));
}

TEST(PayloadIntact, FailsForAnyDamage) {
  const struct {
    const char* what;
    void (*damage)(SamplePayload&, Payload&);
  } cases[] = {
      {"a flipped byte of a file", [](SamplePayload& s, Payload&) { *s.Byte(1) ^= 0x20; }},
      {"a changed name", [](SamplePayload& s, Payload&) { *s.Byte(17) = 'q'; }},
      {"a size cut short", [](SamplePayload& s, Payload&) { s.Entries()[1].size = 2; }},
      {"a size past the payload", [](SamplePayload& s, Payload&) { s.Entries()[1].size = 1u << 30; }},
      {"bytes outside the payload", [](SamplePayload& s, Payload&) { s.Entries()[1].bytes = s.Byte(0) - 4096; }},
      {"a name outside the payload", [](SamplePayload& s, Payload&) { s.Entries()[0].name = "app/index.html"; }},
      {"a count past the table", [](SamplePayload&, Payload& p) { p.count = 1000; }},
      {"an entry left out", [](SamplePayload&, Payload& p) { p.count = 1; }},
      {"another digest", [](SamplePayload&, Payload& p) { p.digest = "8c27"; }},
  };
  for (const auto& c : cases) {
    SamplePayload sample;
    Payload payload = sample.View();
    c.damage(sample, payload);
    EXPECT_FALSE(PayloadIntact(payload)) << c.what;
  }
}

}  // namespace
}  // namespace nestwork
