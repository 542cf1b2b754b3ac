#include "switches.h"

namespace nestwork {

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

wchar_t Upper(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Past the program's path: a quoted one ends at its closing quote, a bare one at the first blank.
const wchar_t* SkipProgramPath(const wchar_t* at) {
  if (*at == L'"') {
    ++at;
    while (*at != L'\0' && *at != L'"') ++at;
    if (*at == L'"') ++at;
  } else {
    while (*at != L'\0' && !IsBlank(*at)) ++at;
  }
  return at;
}

// Whether the argument [begin, end) is `expected`, ignoring letter case.
bool IsSwitch(const wchar_t* begin, const wchar_t* end, const wchar_t* expected) {
  for (; begin != end; ++begin, ++expected) {
    if (*expected == L'\0' || Upper(*begin) != Upper(*expected)) return false;
  }
  return *expected == L'\0';
}

}  // namespace

SetupRequest RequestFromCommandLine(const wchar_t* commandLine) {
  const wchar_t* at = SkipProgramPath(commandLine);
  SetupRequest request = SetupRequest::kWindow;
  for (;;) {
    while (IsBlank(*at)) ++at;
    if (*at == L'\0') return request;
    const wchar_t* begin = at;
    while (*at != L'\0' && !IsBlank(*at)) ++at;
    // One switch only: a second one, or the same one twice, is not a request the program knows.
    if (request != SetupRequest::kWindow) return SetupRequest::kUnknown;
    if (IsSwitch(begin, at, kSilentSwitch)) {
      request = SetupRequest::kSilent;
    } else if (IsSwitch(begin, at, kHelpSwitch)) {
      request = SetupRequest::kHelp;
    } else {
      return SetupRequest::kUnknown;
    }
  }
}

}  // namespace nestwork
