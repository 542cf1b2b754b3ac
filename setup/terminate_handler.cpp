// Replaces libstdc++'s verbose terminate handler, which prints the exception's demangled type to
// stderr: a GUI program has no stderr, and the demangler it pulls in is a large part of the program.
// Termination itself is unchanged: the program aborts.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
