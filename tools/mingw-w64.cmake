# Cross-builds the Windows programs with Debian's mingw-w64 (posix thread model).
# Every program is 64-bit, statically linked (no mingw DLL beside it), wide-character
# (-municode, wWinMain) and a GUI-subsystem program unless a target turns WIN32_EXECUTABLE off.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# -municode needs a wide entry point, which the compiler checks' test programs lack:
# check by compiling a static library, never by linking a program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Size first: both programs have a size limit, and the setup program's own bytes count against the
# room its payload (the page) has. The small code model reaches the programs' own data directly instead
# of through a pointer kept for data that a DLL might export (the programs import none; the link
# refuses such imports, see common/CMakeLists.txt). Without -fipa-sra the compiler keeps one copy of a
# function used from several source files instead of a trimmed private copy in each. Texts and tables
# are aligned as the ABI requires, not to 32 bytes for vector loads that the programs never make.
set(CMAKE_C_FLAGS_INIT "-municode -Oz -mcmodel=small -fno-ipa-sra -malign-data=abi -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-municode -Oz -mcmodel=small -fno-ipa-sra -malign-data=abi -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -municode -Wl,--gc-sections -s")

# GUI subsystem (-mwindows) by default; console test helpers set WIN32_EXECUTABLE OFF.
set(CMAKE_WIN32_EXECUTABLE ON)
