// Replaces libstdc++'s verbose terminate handler, which prints the exception's demangled type
// to stderr. A GUI program has no stderr to print to, and the demangler it pulls in is about a
// third of the program's size. Termination itself is unchanged: the program aborts.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
