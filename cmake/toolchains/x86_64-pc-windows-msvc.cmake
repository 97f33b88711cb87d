# Cross toolchain for the simulator's 64-bit edition (Orbiter 2024 x64):
# x64 Windows with the Visual C++ ABI, built on Linux with clang and lld.
#
#   cmake -S . -B build-win64 --toolchain cmake/toolchains/x86_64-pc-windows-msvc.cmake
#
# The same as the x86 toolchain (i686-pc-windows-msvc.cmake, which this one
# reads) with the x64 target, and Wine's x64 DLLs for the import libraries:
# libwine-dev:amd64 (with wine64, which runs the load test).
set(ZELMAR_TRIPLE x86_64-pc-windows-msvc)
set(ZELMAR_WIN64 ON)
include(${CMAKE_CURRENT_LIST_DIR}/i686-pc-windows-msvc.cmake)
