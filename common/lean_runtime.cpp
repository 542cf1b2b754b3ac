// The one place where the programs end on a fault they cannot report: memory that cannot be had, and
// the C++ library's own checks (a string or list grown past its size limit), which would otherwise
// raise exceptions these programs do not use. Replacing libstdc++'s versions also keeps its exception,
// message and demangling code out of the programs. The process ends at once with exit code 1.
#include <windows.h>

#include <cstdlib>
#include <new>

namespace nestwork {
namespace {

constexpr UINT kFaultExitCode = 1;

[[noreturn]] void EndOnFault() {
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  for (;;) {
  }
}

void* Allocate(std::size_t bytes) {
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) EndOnFault();
  return memory;
}

}  // namespace
}  // namespace nestwork

void* operator new(std::size_t bytes) { return nestwork::Allocate(bytes); }
void* operator new[](std::size_t bytes) { return nestwork::Allocate(bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace std {
[[noreturn]] void __throw_bad_alloc() { nestwork::EndOnFault(); }
[[noreturn]] void __throw_bad_array_new_length() { nestwork::EndOnFault(); }
[[noreturn]] void __throw_length_error(const char*) { nestwork::EndOnFault(); }
[[noreturn]] void __throw_logic_error(const char*) { nestwork::EndOnFault(); }
[[noreturn]] void __throw_out_of_range(const char*) { nestwork::EndOnFault(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { nestwork::EndOnFault(); }
[[noreturn]] void __throw_invalid_argument(const char*) { nestwork::EndOnFault(); }
}  // namespace std

// std::terminate's default handler prints the exception's demangled type to stderr, which a GUI
// program does not have; the demangler alone is a large part of a small program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { nestwork::EndOnFault(); }
}  // namespace __gnu_cxx

extern "C" void __cxa_pure_virtual() { nestwork::EndOnFault(); }
