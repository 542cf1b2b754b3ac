// The one place where the programs end on a fault they cannot report: memory that cannot be had, and
// the C++ library's own checks (a string or list grown past its size limit), which would otherwise
// raise exceptions these programs do not use. Replacing libstdc++'s versions also keeps its exception,
// message and demangling code out of the programs. The process ends with exit code 1.
//
// The replacements that do the same thing are one function under several names (aliases): the link
// keeps every function defined here, each with its own unwind entry, whether a program calls it or not.
#include <windows.h>

#include <cstdlib>
#include <new>

namespace {
constexpr UINT kFaultExitCode = 1;
}  // namespace

// Whatever arguments a caller passes are ignored (on x64 the caller cleans them up).
extern "C" [[noreturn]] void nestwork_end_on_fault() {
  ExitProcess(kFaultExitCode);
}

void* operator new(std::size_t bytes) {
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) nestwork_end_on_fault();
  return memory;
}
void operator delete(void* memory) noexcept { std::free(memory); }

// The names below take other arguments than their target, which never reads any.
#pragma GCC diagnostic ignored "-Wattribute-alias"
#define NESTWORK_ALIAS(target) __attribute__((alias(#target)))
void* operator new[](std::size_t bytes) NESTWORK_ALIAS(_Znwy);
void operator delete(void* memory, std::size_t) noexcept NESTWORK_ALIAS(_ZdlPv);
void operator delete[](void* memory) noexcept NESTWORK_ALIAS(_ZdlPv);
void operator delete[](void* memory, std::size_t) noexcept NESTWORK_ALIAS(_ZdlPv);

namespace std {
[[noreturn]] void __throw_bad_alloc() NESTWORK_ALIAS(nestwork_end_on_fault);
[[noreturn]] void __throw_bad_array_new_length() NESTWORK_ALIAS(nestwork_end_on_fault);
[[noreturn]] void __throw_length_error(const char*) NESTWORK_ALIAS(nestwork_end_on_fault);
[[noreturn]] void __throw_logic_error(const char*) NESTWORK_ALIAS(nestwork_end_on_fault);
[[noreturn]] void __throw_out_of_range(const char*) NESTWORK_ALIAS(nestwork_end_on_fault);
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) NESTWORK_ALIAS(nestwork_end_on_fault);
[[noreturn]] void __throw_invalid_argument(const char*) NESTWORK_ALIAS(nestwork_end_on_fault);
}  // namespace std

// std::terminate's default handler prints the exception's demangled type to stderr, which a GUI
// program does not have; the demangler alone is a large part of a small program.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() NESTWORK_ALIAS(nestwork_end_on_fault);
}  // namespace __gnu_cxx

extern "C" [[noreturn]] void __cxa_pure_virtual() NESTWORK_ALIAS(nestwork_end_on_fault);
