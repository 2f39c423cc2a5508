# The shipped files: the win32-thread compilers, whose runtime imports nothing that platform 5.0
# lacks (the -posix ones pull in GetTickCount64 and the vectored-exception pair).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
