# The Windows build of the conformance program, in the cross build (the
# toolchain of cmake/toolchains, the import libraries of windows/), and its
# tests there, run by scripts/windows.sh --test:
#   win32conf.wine            runs it under Wine (the load test's prefix:
#                             null graphics driver, no crash dialog, 120 s)
#   win32conf.match           the stand-in's transcript, made by the Linux
#                             build's program, matches it apart from the table
#   win32conf.wine_reference  it is the kept tests/win32conf/wine.jsonl, line
#                             for line (a change of Wine or its fonts shows here)
# The pictures program (pictures.cpp, scripts/win32-pictures.sh) is built here
# too. No C runtime start-up object: the programs have their own entry point.
set(dir ${CMAKE_CURRENT_BINARY_DIR})
set(WIN32CONF_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build/tests/win32conf CACHE PATH
    "the Linux build's tests/win32conf (the stand-in's program and the comparison tool)")

function(win32conf_program name)
  add_executable(${name} ${ARGN} ${ZELMAR_RESOURCE_DIR}/ZelmarGRVKtower.rc)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # No stack probes: the C runtime's __chkstk is not linked.
  target_compile_options(${name} PRIVATE -mno-stack-arg-probe)
  target_link_libraries(${name} PRIVATE zelmar_win32_system ${ZELMAR_IMPORTLIB_DIR}/comctl32.lib)
  target_link_options(${name} PRIVATE -Wl,/entry:mainCRTStartup -Wl,/subsystem:console)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
endfunction()
win32conf_program(win32conf ${CMAKE_CURRENT_SOURCE_DIR}/conformance.cpp)
win32conf_program(win32pictures ${CMAKE_CURRENT_SOURCE_DIR}/pictures.cpp)

foreach(name conf-mobile conf-bare)
  add_library(${name} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/module.cpp)
  target_link_options(${name} PRIVATE -Wl,/noentry)
  set_target_properties(${name} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${dir})
  add_dependencies(win32conf ${name})
endforeach()
target_sources(conf-mobile PRIVATE ${ZELMAR_RESOURCE_DIR}/ZelmarGRVKtower2.rc)

set(wine ${PROJECT_SOURCE_DIR}/windows/tests/wine-run.sh)
set(transcript ${dir}/wine.jsonl)
add_test(NAME win32conf.wine
  COMMAND sh -c "\"$1\" --timeout 120 \"$2\" \"$3\" > \"$4\"" sh ${wine} ${CMAKE_BINARY_DIR}/wine-prefix
          $<TARGET_FILE:win32conf> ${transcript})
set_tests_properties(win32conf.wine PROPERTIES FIXTURES_REQUIRED wine FIXTURES_SETUP win32conf_wine TIMEOUT 180)
add_test(NAME win32conf.match
  COMMAND sh -c "\"$1/linux/win32conf\" > \"$2\" && \"$1/win32conf_compare\" \"$2\" \"$3\""
          sh ${WIN32CONF_LINUX_BUILD} ${dir}/standin.jsonl ${transcript})
set_tests_properties(win32conf.match PROPERTIES FIXTURES_REQUIRED win32conf_wine TIMEOUT 60)
add_test(NAME win32conf.wine_reference
  COMMAND ${WIN32CONF_LINUX_BUILD}/win32conf_compare --same ${CMAKE_CURRENT_SOURCE_DIR}/wine.jsonl ${transcript})
set_tests_properties(win32conf.wine_reference PROPERTIES FIXTURES_REQUIRED win32conf_wine)
