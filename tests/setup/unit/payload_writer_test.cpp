#include "payload_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nestwork {
namespace {

namespace fs = std::filesystem;

// Line endings, a NUL and high bytes must survive unchanged.
const char kPageText[] = "<!doctype html>\r\n<title>x</title>\n\0\xff\xfe end";
const std::string kPage(kPageText, sizeof kPageText - 1);
const std::string kStyle = "body { color: #e2eef5; }\n";
const std::string kProgram = std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(70000, '\x5a');

std::vector<PayloadEntry> SampleTable() {
  auto entry = [](const char* name, const std::string& bytes) {
    return PayloadEntry{name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  };
  return {entry("app/index.html", kPage), entry("app/assets/theme.css", kStyle),
          PayloadEntry{"app/assets/empty.js", nullptr, 0}, entry("Nestwork.exe", kProgram)};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PayloadWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nestwork-payload-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ / "Quenmoor" / "Nestwork";
  }
  void TearDown() override { fs::remove_all(root_); }

  void ExpectWritten(const std::vector<PayloadEntry>& table, size_t upTo) {
    for (size_t i = 0; i < table.size(); ++i) {
      const fs::path target = PayloadTargetPath(folder_, table[i].name);
      if (i < upTo) {
        EXPECT_EQ(ReadFile(target), std::string(reinterpret_cast<const char*>(table[i].bytes), table[i].size))
            << table[i].name;
      } else {
        EXPECT_FALSE(fs::is_regular_file(target)) << table[i].name;
      }
    }
  }

  fs::path root_;
  fs::path folder_;
};

TEST(SplitPayloadName, DropsEmptyPieces) {
  const struct {
    const char* name;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {"app/assets/tree-model.js", {L"app", L"assets", L"tree-model.js"}},
      {"Nestwork.exe", {L"Nestwork.exe"}},
      {"/app//index.html/", {L"app", L"index.html"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitPayloadName(c.name), c.pieces) << c.name;
}

TEST_F(PayloadWriterTest, CreatesTheFoldersAndWritesEveryFileByteForByte) {
  const std::vector<PayloadEntry> table = SampleTable();
  std::string failure;
  ASSERT_TRUE(WritePayloadEntries(table.data(), table.size(), folder_, failure));
  EXPECT_EQ(failure, "");
  ExpectWritten(table, table.size());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "app" / "assets" / "empty.js"));
  EXPECT_EQ(fs::file_size(folder_ / "app" / "assets" / "empty.js"), 0u);
}

TEST_F(PayloadWriterTest, OverwritesAnEarlierInstallWithoutLeftovers) {
  const std::vector<PayloadEntry> table = SampleTable();
  fs::create_directories(folder_ / "app" / "assets");
  // Longer old files must be cut to the new length.
  std::ofstream(folder_ / "app" / "index.html") << std::string(100000, 'o');
  std::ofstream(folder_ / "app" / "assets" / "empty.js") << "old";
  std::string failure;
  ASSERT_TRUE(WritePayloadEntries(table.data(), table.size(), folder_, failure));
  ASSERT_TRUE(WritePayloadEntries(table.data(), table.size(), folder_, failure));
  EXPECT_EQ(failure, "");
  ExpectWritten(table, table.size());
}

TEST_F(PayloadWriterTest, StopsAtTheFirstFileItCannotCreate) {
  const std::vector<PayloadEntry> table = SampleTable();
  const struct {
    size_t blocked;
    const char* failure;
  } cases[] = {
      {0, "cannot create app/index.html"},
      {1, "cannot create app/assets/theme.css"},
      {3, "cannot create Nestwork.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    fs::remove_all(folder_);
    // A folder where the file belongs cannot be opened as a file.
    fs::create_directories(PayloadTargetPath(folder_, table[c.blocked].name));
    std::string failure;
    EXPECT_FALSE(WritePayloadEntries(table.data(), table.size(), folder_, failure));
    EXPECT_EQ(failure, c.failure);
    ExpectWritten(table, c.blocked);
  }
}

TEST_F(PayloadWriterTest, ReportsAWriteThatFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::vector<PayloadEntry> table = SampleTable();
  fs::create_directories(folder_ / "app" / "assets");
  fs::create_symlink("/dev/full", folder_ / "app" / "assets" / "theme.css");
  std::string failure;
  EXPECT_FALSE(WritePayloadEntries(table.data(), table.size(), folder_, failure));
  EXPECT_EQ(failure, "cannot write app/assets/theme.css");
  EXPECT_FALSE(fs::exists(folder_ / "Nestwork.exe"));
}

TEST_F(PayloadWriterTest, ReportsAnInstallFolderThatCannotBeMade) {
  const std::vector<PayloadEntry> table = SampleTable();
  fs::create_directories(folder_.parent_path());
  std::ofstream(folder_) << "a file where the install folder belongs";
  std::string failure;
  EXPECT_FALSE(WritePayloadEntries(table.data(), table.size(), folder_, failure));
  EXPECT_EQ(failure, "cannot create app/index.html");
}

}  // namespace
}  // namespace nestwork
