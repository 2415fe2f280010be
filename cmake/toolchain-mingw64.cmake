# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (POSIX thread model, so
# std::thread and std::mutex work). Every program is linked statically: libgcc, libstdc++ and
# winpthread go into the .exe, so no MinGW runtime DLL has to ship beside it.
#
# DEMO33_WINDOWS_DEPS names the folder the third-party libraries were installed into
# (scripts/build-windows.sh builds them into build-windows/deps/); libraries, headers, CMake
# packages and pkg-config files are searched there and in the compiler's own folder only.
# Programs built here run under wine64 (tests, data generators) with a private prefix in the
# build folder and Wine's own messages silenced.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DEMO33_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${DEMO33_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DEMO33_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DEMO33_MINGW_TRIPLE}-windres)

if(NOT DEMO33_WINDOWS_DEPS AND DEFINED ENV{DEMO33_WINDOWS_DEPS})
  set(DEMO33_WINDOWS_DEPS $ENV{DEMO33_WINDOWS_DEPS})
endif()
set(DEMO33_WINDOWS_DEPS "${DEMO33_WINDOWS_DEPS}" CACHE PATH "Prefix of the Windows third-party libraries")
# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMO33_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${DEMO33_MINGW_TRIPLE} ${DEMO33_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(DEMO33_WINDOWS_DEPS)
  list(APPEND CMAKE_PREFIX_PATH ${DEMO33_WINDOWS_DEPS})
endif()

# pkg-config answers for the cross libraries only, with what a static link needs.
set(ENV{PKG_CONFIG_LIBDIR} "${DEMO33_WINDOWS_DEPS}/lib/pkgconfig:${DEMO33_WINDOWS_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

# No time stamp in the executable's header, so the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# wine64 sits in Wine's library folder, not on PATH.
find_program(DEMO33_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT DEMO33_WINE64)
  find_program(DEMO33_WINE64 wine64)
endif()
if(DEMO33_WINE64)
  set(DEMO33_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix the cross-built programs run in")
  # Mono and Gecko are not wanted (console programs only): Wine does not offer to install them.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEDEBUG=-all WINEPREFIX=${DEMO33_WINEPREFIX} WINEDLLOVERRIDES=mscoree,mshtml=
      ${DEMO33_WINE64})
endif()
