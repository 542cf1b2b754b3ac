// The setup program inflates raw deflate streams only (payload_inflate.cpp), which carry no checksum, so
// zlib's inflate never calls its checksum functions. Defined here, they keep zlib's own (about 15 KB of
// code and tables) out of the program; should one ever be called, the process ends as on any fault.
// Linked into the Windows program only: natively the tests use the system's zlib.
#include <zlib.h>

extern "C" [[noreturn]] void nestwork_end_on_fault();

extern "C" uLong ZEXPORT adler32(uLong, const Bytef*, uInt) {
  nestwork_end_on_fault();
}

extern "C" uLong ZEXPORT crc32(uLong, const Bytef*, uInt) {
  nestwork_end_on_fault();
}
