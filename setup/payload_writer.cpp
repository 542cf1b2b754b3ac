#include "payload_writer.h"

#include <fstream>
#include <system_error>

namespace nestwork {

namespace {

constexpr char kCannotCreate[] = "cannot create ";
constexpr char kCannotWrite[] = "cannot write ";

void CreateParentFolders(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  if (parent.empty()) return;
  // A folder that cannot be made shows up when the file is opened.
  std::error_code ignored;
  std::filesystem::create_directories(parent, ignored);
}

bool WriteOneEntry(const PayloadEntry& entry, const std::filesystem::path& folder, std::string& failure) {
  const std::filesystem::path target = PayloadTargetPath(folder, entry.name);
  CreateParentFolders(target);
  std::ofstream out(target, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    failure = std::string(kCannotCreate) + entry.name;
    return false;
  }
  if (entry.size > 0) out.write(reinterpret_cast<const char*>(entry.bytes), static_cast<std::streamsize>(entry.size));
  out.close();
  if (out.fail()) {
    failure = std::string(kCannotWrite) + entry.name;
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::wstring> SplitPayloadName(const char* name) {
  std::vector<std::wstring> pieces;
  std::wstring piece;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '/') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      // ASCII names: each byte is the UTF-16 unit of the same value.
      piece.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::filesystem::path PayloadTargetPath(const std::filesystem::path& folder, const char* name) {
  std::filesystem::path target = folder;
  for (const std::wstring& piece : SplitPayloadName(name)) target /= std::filesystem::path(piece);
  return target;
}

bool WritePayloadEntries(const PayloadEntry* entries, std::uint64_t count, const std::filesystem::path& folder,
                         std::string& failure) {
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!WriteOneEntry(entries[i], folder, failure)) return false;
  }
  return true;
}

}  // namespace nestwork
