// A number in decimal digits, in narrow or wide text. Free of <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace nestwork {

template <typename Char>
std::basic_string<Char> DecimalText(std::uint64_t value) {
  std::basic_string<Char> text;
  do {
    text.insert(text.begin(), static_cast<Char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

}  // namespace nestwork
