# Cross toolchain for the simulator's platform: 32-bit x86 Windows with the
# Visual C++ ABI, built on Linux with clang and lld.
#
#   cmake -S . -B build-win32 --toolchain cmake/toolchains/i686-pc-windows-msvc.cmake
#
# Everything comes from Debian packages: clang-14, lld-14, llvm-14 (compiler,
# linker, import library and resource tools) and libwine-dev:i386 (the Windows
# and msvcrt C runtime headers, and the export lists of the system DLLs from
# which windows/importlibs makes import libraries). There is no Visual C++
# standard library here: the module sources use only the C headers and <new>,
# which windows/include wraps.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)
# x86_64-pc-windows-msvc.cmake reads this file with ZELMAR_WIN64 set.
if(ZELMAR_WIN64)
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
  set(ZELMAR_WINE_ARCH x86_64-windows)
  set(ZELMAR_DLLTOOL_MACHINE i386:x86-64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
  set(ZELMAR_TRIPLE i686-pc-windows-msvc)
  set(ZELMAR_WINE_ARCH i386-windows)
  set(ZELMAR_DLLTOOL_MACHINE i386)
endif()
set(ZELMAR_LLVM_SUFFIX "-14" CACHE STRING "Suffix of the LLVM tool names (Debian's versioned names)")

foreach(tool clang clang++ lld-link llvm-rc llvm-dlltool llvm-readobj llvm-ar llvm-ranlib llvm-nm)
  string(TOUPPER "${tool}" var)
  string(REPLACE "-" "_" var "${var}")
  string(REPLACE "+" "X" var "${var}")
  find_program(ZELMAR_${var} NAMES ${tool}${ZELMAR_LLVM_SUFFIX} ${tool} REQUIRED)
endforeach()

set(CMAKE_C_COMPILER ${ZELMAR_CLANG})
set(CMAKE_CXX_COMPILER ${ZELMAR_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${ZELMAR_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${ZELMAR_TRIPLE})
set(CMAKE_RC_COMPILER ${ZELMAR_LLVM_RC})
set(CMAKE_LINKER ${ZELMAR_LLD_LINK})
set(CMAKE_AR ${ZELMAR_LLVM_AR})
set(CMAKE_RANLIB ${ZELMAR_LLVM_RANLIB})
set(CMAKE_MT "" CACHE FILEPATH "no manifest tool: the DLLs carry no manifest")

# The Wine installation (found through its program) gives the headers and
# the system DLLs' export lists.
find_program(ZELMAR_WINE NAMES wine REQUIRED)
get_filename_component(ZELMAR_WINE_PREFIX "${ZELMAR_WINE}" DIRECTORY)
get_filename_component(ZELMAR_WINE_PREFIX "${ZELMAR_WINE_PREFIX}" DIRECTORY)
find_path(ZELMAR_WINE_INCLUDE_DIR windows/windows.h
  PATHS ${ZELMAR_WINE_PREFIX}/include/wine/wine NO_DEFAULT_PATH)
file(GLOB ZELMAR_WINE_DLL_DIRS ${ZELMAR_WINE_PREFIX}/lib/*/wine/${ZELMAR_WINE_ARCH} ${ZELMAR_WINE_PREFIX}/lib/wine/${ZELMAR_WINE_ARCH})
find_path(ZELMAR_WINE_DLL_DIR libkernel32.a PATHS ${ZELMAR_WINE_DLL_DIRS} NO_DEFAULT_PATH)
if(NOT ZELMAR_WINE_INCLUDE_DIR OR NOT ZELMAR_WINE_DLL_DIR)
  message(FATAL_ERROR "Wine's Windows headers or ${ZELMAR_WINE_ARCH} DLLs not found: install libwine-dev:i386 and "
                      "wine32:i386 (x86), libwine-dev:amd64 and wine64 (x64)")
endif()

get_filename_component(ZELMAR_TOOLCHAIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

# The probes build static libraries: no program can link before the import
# libraries exist.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELMAR_WINE_INCLUDE_DIR ZELMAR_WINE_DLL_DIR ZELMAR_LLD_LINK ZELMAR_WIN64)

# Our C++ wrappers first, then Wine's C runtime and Windows headers; never the
# host's own headers (-nostdlibinc keeps only clang's builtin ones).
set(ZELMAR_WIN32_INCLUDE_DIRS
  ${ZELMAR_TOOLCHAIN_ROOT}/windows/include
  ${ZELMAR_WINE_INCLUDE_DIR}/msvcrt
  ${ZELMAR_WINE_INCLUDE_DIR}/windows)
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${ZELMAR_WIN32_INCLUDE_DIRS})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ZELMAR_WIN32_INCLUDE_DIRS})
set(CMAKE_RC_STANDARD_INCLUDE_DIRECTORIES ${ZELMAR_WINE_INCLUDE_DIR}/windows)

# SSE2 floating point, as Visual C++ compiles by default since 2012: with
# clang's i686 default (x87) the results would follow the precision control
# of whichever host thread calls the module.
set(ZELMAR_WIN32_COMPILE_FLAGS
  "-fms-extensions -fms-compatibility -nostdlibinc -D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -D_MSVCR_VER=0"
  " -msse2 -mfpmath=sse"
  " -include ${ZELMAR_TOOLCHAIN_ROOT}/windows/include/zelmar_win32_prelude.h")
string(CONCAT ZELMAR_WIN32_COMPILE_FLAGS ${ZELMAR_WIN32_COMPILE_FLAGS})
set(CMAKE_C_FLAGS_INIT "${ZELMAR_WIN32_COMPILE_FLAGS}")
# No C++ exceptions (nothing throws; msvcrt's operator new is the only
# allocator that could, and the modules allocate with std::nothrow); no sized
# delete, which msvcrt.dll does not export.
set(CMAKE_CXX_FLAGS_INIT "${ZELMAR_WIN32_COMPILE_FLAGS} -fno-exceptions -fno-sized-deallocation")

# Linked with lld-link through the driver; no C runtime start-up objects and
# no default libraries: the DLL entry is the SDK glue's DllMain and every
# import library is named (windows/importlibs). /Brepro: the header's time
# stamp is a hash of the image, so the same sources link to the same bytes.
get_filename_component(ZELMAR_LLD_LINK_NAME "${ZELMAR_LLD_LINK}" NAME)
set(ZELMAR_WIN32_LINK_FLAGS "-Qunused-arguments -fuse-ld=${ZELMAR_LLD_LINK_NAME} -nostdlib -nostartfiles -Wl,/nodefaultlib -Wl,/manifest:no -Wl,/Brepro")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZELMAR_WIN32_LINK_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZELMAR_WIN32_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZELMAR_WIN32_LINK_FLAGS}")

# The system libraries are named by each target (windows/CMakeLists.txt).
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)

set(ZELMAR_CROSS_WIN32 ON)
