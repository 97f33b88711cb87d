# Helpers shared by the project's CMake files.

# zelmar_add_module(NAME sources...): a vessel module, a shared library named
# as its deliverable (no "lib" prefix) in Modules/ of the install tree, with
# the family frame compiled in and the SDK glue linked as on Windows.
function(zelmar_add_module name)
  add_library(${name} SHARED ${ARGN})
  target_link_libraries(${name} PRIVATE zelmar_family zelmar_frame zelmar_text Orbitersdk orbiter)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(WIN32)
    # A DLL in Modules/ with the SDK glue's DllMain as its entry.
    set_target_properties(${name} PROPERTIES
      PREFIX ""
      RUNTIME_OUTPUT_DIRECTORY ${ZELMAR_ROOT}/Modules
      RUNTIME_OUTPUT_DIRECTORY_DEBUG ${ZELMAR_ROOT}/Modules
      RUNTIME_OUTPUT_DIRECTORY_RELEASE ${ZELMAR_ROOT}/Modules
      RUNTIME_OUTPUT_DIRECTORY_RELWITHDEBINFO ${ZELMAR_ROOT}/Modules)
    if(ZELMAR_CROSS_WIN32)
      # The glue's DllMain as the entry (no C runtime start-up), msvcrt.dll as
      # the C runtime, and the Orbiter.exe imports by decorated name.
      target_link_libraries(${name} PRIVATE zelmar_win32_system)
      target_link_options(${name} PRIVATE -Wl,/entry:DllMain -Wl,/dll)
    elseif(MSVC)
      # The SDK's Orbitersdk.lib asks for the Visual C++ 2008 runtime's
      # manifest and import library, which it does not need (the C runtime is
      # the static one: see the top CMakeLists.txt).
      target_link_options(${name} PRIVATE /MANIFEST:NO /NODEFAULTLIB:msvcrt.lib /NODEFAULTLIB:msvcprt.lib)
    endif()
    # The DLL alone: its import library is of no use to the simulator.
    install(FILES $<TARGET_FILE:${name}> DESTINATION Modules)
    return()
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZELMAR_ROOT}/Modules
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  install(TARGETS ${name} LIBRARY DESTINATION Modules)
endfunction()

# The add-on's data (Config/, Scenarios/, and any checked-in Meshes/) is
# copied into the install tree on every build.
function(zelmar_add_data)
  set(stamp ${CMAKE_BINARY_DIR}/zelmar_data.stamp)
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/Config/*
    ${PROJECT_SOURCE_DIR}/Scenarios/*
    ${PROJECT_SOURCE_DIR}/Meshes/*)
  set(cmds)
  foreach(d Config Scenarios Meshes)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${d})
      list(APPEND cmds COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/${d} ${ZELMAR_ROOT}/${d})
      if(WIN32)
        # The simulator's tree: no hostsim scripts beside the scenarios.
        install(DIRECTORY ${PROJECT_SOURCE_DIR}/${d}/ DESTINATION ${d} PATTERN "*.hsim" EXCLUDE)
      else()
        install(DIRECTORY ${PROJECT_SOURCE_DIR}/${d}/ DESTINATION ${d})
      endif()
    endif()
  endforeach()
  add_custom_command(OUTPUT ${stamp} ${cmds}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${data_files}
    COMMENT "Copying the add-on's data into the install tree")
  add_custom_target(zelmar_data ALL DEPENDS ${stamp})
endfunction()

# zelmar_add_test(NAME sources... [LIBS libs...]): a GoogleTest executable run
# by CTest; ZELMAR_ROOT (the install tree) and ZELMAR_SOURCE_DIR are compiled in.
function(zelmar_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  # The tests' own files (those under tests/) are compiled without
  # optimisation, in less than half the time: they only drive the code under
  # test, which keeps the build's flags (the libraries and modules, and the
  # product sources a test compiles in from outside tests/).
  foreach(src ${T_UNPARSED_ARGUMENTS})
    get_filename_component(src ${src} ABSOLUTE)
    string(FIND "${src}" "${PROJECT_SOURCE_DIR}/tests/" at)
    if(at EQUAL 0)
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS -O0)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    ZELMAR_ROOT="${ZELMAR_ROOT}" ZELMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# zelmar_runs_install_tree(TARGET): TARGET runs hostsim on the install tree,
# so it is built after hostsim, the add-on's data and, where they are built,
# the two modules and their meshes.
function(zelmar_runs_install_tree target)
  add_dependencies(${target} hostsim zelmar_data)
  foreach(t ZelmarGRVKtower ZelmarGRVKtower2 zelmar_meshes)
    if(TARGET ${t})
      add_dependencies(${target} ${t})
    endif()
  endforeach()
endfunction()
