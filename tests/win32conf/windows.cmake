# The Windows build of the conformance program: clang for the Visual C++
# target with Wine's Windows and C runtime headers, linked by lld-link against
# Wine's import libraries (user32, gdi32, comctl32, version, kernel32,
# msvcrt), with the same compiled resource scripts as the Linux build. No C
# runtime start-up object: the program has its own entry point.
#
# WIN32CONF_CXX, WIN32CONF_LINK, WIN32CONF_WINE_INCLUDE and WIN32CONF_WINE_LIBS
# may be set to use another Windows toolchain.
find_program(WIN32CONF_CXX NAMES clang++-14 clang++)
find_program(WIN32CONF_LINK NAMES lld-link-14 lld-link)
find_program(WIN32CONF_WINE_PROGRAM NAMES wine)
set(WIN32CONF_WINE_INCLUDE /usr/include/wine/wine CACHE PATH "Wine's headers (windows/, msvcrt/)")
set(WIN32CONF_WINE_LIBS /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH "Wine's 32-bit import libraries")
if(NOT WIN32CONF_CXX OR NOT WIN32CONF_LINK OR NOT WIN32CONF_WINE_PROGRAM
   OR NOT EXISTS ${WIN32CONF_WINE_INCLUDE}/windows/windows.h OR NOT EXISTS ${WIN32CONF_WINE_LIBS}/libuser32.a)
  message(WARNING "clang, lld-link, wine or Wine's 32-bit development files (libwine-dev:i386) missing: "
                  "the Win32 conformance program is built for Linux only")
  return()
endif()

execute_process(COMMAND ${WIN32CONF_CXX} -print-resource-dir OUTPUT_VARIABLE WIN32CONF_CLANG_RESOURCES
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(src ${CMAKE_CURRENT_SOURCE_DIR})
set(flags --target=i686-pc-windows-msvc -fms-extensions -fms-compatibility -O1 -fno-exceptions -fno-rtti
          -mno-stack-arg-probe -nostdinc -isystem ${WIN32CONF_CLANG_RESOURCES}/include
          -isystem ${WIN32CONF_WINE_INCLUDE}/msvcrt -isystem ${WIN32CONF_WINE_INCLUDE}/windows
          -include ${src}/windows-prelude.h -D_MSVCR_VER=0 -DWINVER=0x0601 -D_WIN32_WINNT=0x0601
          -I${PROJECT_SOURCE_DIR})
set(libs user32 gdi32 comctl32 version kernel32 msvcrt)
list(TRANSFORM libs PREPEND ${WIN32CONF_WINE_LIBS}/lib)
list(TRANSFORM libs APPEND .a)
# Wine's import libraries are in the GNU format, which lld accepts only for
# an image without SafeSEH (the program registers no exception handlers).
set(link ${WIN32CONF_LINK} /nologo /machine:x86 /safeseh:no /nodefaultlib /manifest:no)

add_custom_command(OUTPUT ${dir}/conformance.obj ${dir}/module.obj
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
  COMMAND ${WIN32CONF_CXX} ${flags} -c ${src}/conformance.cpp -o ${dir}/conformance.obj
  COMMAND ${WIN32CONF_CXX} ${flags} -c ${src}/module.cpp -o ${dir}/module.obj
  DEPENDS ${src}/conformance.cpp ${src}/module.cpp ${src}/windows-prelude.h ${PROJECT_SOURCE_DIR}/resources/resource.h
  COMMENT "Compiling the Win32 conformance program for Windows"
  VERBATIM)
add_custom_command(OUTPUT ${dir}/win32conf.exe ${dir}/conf-mobile.dll ${dir}/conf-bare.dll
  COMMAND ${link} /subsystem:console /entry:mainCRTStartup /out:${dir}/win32conf.exe
          ${dir}/conformance.obj ${ZELMAR_RES_MAIN} ${libs}
  COMMAND ${link} /dll /noentry /out:${dir}/conf-mobile.dll ${dir}/module.obj ${ZELMAR_RES_MOBILE}
  COMMAND ${link} /dll /noentry /out:${dir}/conf-bare.dll ${dir}/module.obj
  DEPENDS ${dir}/conformance.obj ${dir}/module.obj ${ZELMAR_RES_MAIN} ${ZELMAR_RES_MOBILE}
  COMMENT "Linking the Win32 conformance program for Windows"
  VERBATIM)
add_custom_target(win32conf_windows ALL DEPENDS ${dir}/win32conf.exe ${dir}/conf-mobile.dll ${dir}/conf-bare.dll)

# Pictures of the windows as real Win32 draws them (scripts/win32-pictures.sh).
add_custom_command(OUTPUT ${dir}/win32pictures.exe
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
  COMMAND ${WIN32CONF_CXX} ${flags} -c ${src}/pictures.cpp -o ${dir}/pictures.obj
  COMMAND ${link} /subsystem:console /entry:mainCRTStartup /out:${dir}/win32pictures.exe
          ${dir}/pictures.obj ${ZELMAR_RES_MAIN} ${libs}
  DEPENDS ${src}/pictures.cpp ${src}/windows-prelude.h ${PROJECT_SOURCE_DIR}/resources/resource.h ${ZELMAR_RES_MAIN}
  COMMENT "Building the Win32 pictures program"
  VERBATIM)
add_custom_target(win32conf_pictures ALL DEPENDS ${dir}/win32pictures.exe)
add_dependencies(win32conf_pictures zelmar_resources)
add_dependencies(win32conf_windows zelmar_resources)

add_test(NAME win32conf.wine
  COMMAND sh ${src}/run-wine.sh ${CMAKE_CURRENT_BINARY_DIR}/wineprefix ${WIN32CONF_WINE}
          ${dir}/win32conf.exe)
set_tests_properties(win32conf.wine PROPERTIES FIXTURES_SETUP win32conf_wine TIMEOUT 240)
add_test(NAME win32conf.match COMMAND win32conf_compare ${WIN32CONF_STANDIN} ${WIN32CONF_WINE})
set_tests_properties(win32conf.match PROPERTIES FIXTURES_REQUIRED "win32conf_standin;win32conf_wine")
add_test(NAME win32conf.wine_reference COMMAND win32conf_compare --same ${WIN32CONF_REFERENCE} ${WIN32CONF_WINE})
set_tests_properties(win32conf.wine_reference PROPERTIES FIXTURES_REQUIRED win32conf_wine)
