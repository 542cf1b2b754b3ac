// Where the programs start, in place of the C runtime's start-up code (they link with -nostartfiles).
// They read no command line and use no thread-local data, so that code would only add about 11 KB to
// each. msvcrt.dll sets itself up when it loads, so malloc and the string functions work as usual;
// the link refuses data imports that would need the start-up code's relocation pass
// (--disable-runtime-pseudo-reloc). Static constructors, should a program ever have one, still run.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show);

// The linker's name for the program's own image: its module handle, without asking Windows for it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

using Constructor = void (*)();
using ProgramMain = int(WINAPI*)(HINSTANCE, HINSTANCE, PWSTR, int);

// Windows loads a program at a random address (ASLR) only when it carries base relocations, and code of
// the small code model addresses everything relative to itself, so it may need none. The entry point
// calls the program through this absolute address, which is such a relocation.
volatile const ProgramMain kProgramMain = wWinMain;

// The linker's list of static constructors: a -1 marker, the constructors, a 0 marker.
extern "C" Constructor __CTOR_LIST__[];

void RunStaticConstructors() {
  size_t count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  // Run in the order the C runtime runs them: last listed first.
  for (size_t i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

}  // namespace

// The entry point named in the link options (common/CMakeLists.txt).
extern "C" void __stdcall NestworkStart() {
  RunStaticConstructors();
  wchar_t noArguments[] = L"";
  ExitProcess(static_cast<UINT>(kProgramMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, noArguments, SW_SHOWDEFAULT)));
}
