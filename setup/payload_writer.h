// Writes payload entries below a folder, byte for byte. Free of <windows.h>: std::filesystem and binary
// file streams only, so that it is tested natively on real files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "payload.h"

namespace nestwork {

// The pieces of a payload name between its "/" separators; empty pieces are dropped.
std::vector<std::wstring> SplitPayloadName(const char* name);

// The folder joined with the name's pieces (the platform's separator between them).
std::filesystem::path PayloadTargetPath(const std::filesystem::path& folder, const char* name);

// Writes every entry in order; the first failure stops the run and sets `failure` to
// "cannot create <name>" or "cannot write <name>". Nothing is rolled back.
bool WritePayloadEntries(const PayloadEntry* entries, std::uint64_t count, const std::filesystem::path& folder,
                         std::string& failure);

}  // namespace nestwork
