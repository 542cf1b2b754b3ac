// Bridges between the programs' own text and list types and the standard library's, so that the native
// tests state their cases and expectations as std::wstring, std::string and std::vector (which GoogleTest
// prints on a failure).
#pragma once

#include <string>
#include <vector>

#include "text.h"

namespace nestwork {

inline Text ToText(const std::wstring& text) { return Text(text.data(), text.size()); }
inline ByteText ToText(const std::string& text) { return ByteText(text.data(), text.size()); }

inline std::wstring Std(const Text& text) { return std::wstring(text.c_str(), text.size()); }
inline std::string Std(const ByteText& text) { return std::string(text.c_str(), text.size()); }

inline std::vector<std::wstring> Std(const List<Text>& list) {
  std::vector<std::wstring> items;
  for (const Text& item : list) items.push_back(Std(item));
  return items;
}

inline List<Text> ToTextList(const std::vector<std::wstring>& items) {
  List<Text> list;
  for (const std::wstring& item : items) list.Add(ToText(item));
  return list;
}

}  // namespace nestwork
