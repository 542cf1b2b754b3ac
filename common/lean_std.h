// Included before every source of the Windows programs. libstdc++ declares its string instantiations
// `extern`, so that programs link the library's prebuilt copies; those come with locale, stream and
// exception code that two small programs never use (about a hundred KB each). With the declarations
// off, the compiler instantiates just the members the programs call.
#pragma once

#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
