# Import libraries for the cross build, made with llvm-dlltool from .def files
# (lld-link takes no GNU-format import library: Wine's .a files lack SafeSEH
# marking and msvcrt's decorated C++ names).
#
#   zelmar_def_from_wine_archive(<def> <dll> <archive>)
#     A .def of a system DLL from the symbols of Wine's import archive, which
#     carry the stdcall decoration (Name@N) the callers' references need.
#   zelmar_def_from_dll(<def> <dll> <pe-file>)
#     A .def from the export table of a PE file (msvcrt.dll: C functions are
#     cdecl, C++ names are already decorated).
#   zelmar_def_from_list(<def> <dll> <names-file>)
#     A .def from a list of decorated names, one a line, '#' comments.
#   zelmar_import_library(<target> <def> <lib>)

function(zelmar_write_def def dll names)
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(n IN LISTS names)
    string(APPEND text "${n}\n")
  endforeach()
  if(EXISTS ${def})
    file(READ ${def} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${def} "${text}")
endfunction()

function(zelmar_def_from_wine_archive def dll archive)
  execute_process(COMMAND ${ZELMAR_LLVM_NM} ${archive} OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${archive}")
  endif()
  # x86 C names carry a leading underscore after the import prefix; x64 names none.
  if(ZELMAR_WIN64)
    set(imp "I __imp_")
  else()
    set(imp "I __imp__")
  endif()
  string(REGEX MATCHALL "${imp}[^\n]+" imps "${out}")
  set(names)
  foreach(i IN LISTS imps)
    string(REGEX REPLACE "^${imp}" "" n "${i}")
    list(APPEND names "${n}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  zelmar_write_def(${def} ${dll} "${names}")
endfunction()

function(zelmar_def_from_dll def dll pe)
  execute_process(COMMAND ${ZELMAR_LLVM_READOBJ} --coff-exports ${pe} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the exports of ${pe}")
  endif()
  string(REGEX MATCHALL "Name: [^\n]+" lines "${out}")
  set(names)
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "^Name: " "" n "${l}")
    # A name with '$' or '@' inside (internal helpers) is of no use here and
    # would read as a stdcall decoration.
    if(NOT n MATCHES "[$]" AND (n MATCHES "^[?]" OR NOT n MATCHES "@"))
      list(APPEND names "${n}")
    endif()
  endforeach()
  zelmar_write_def(${def} ${dll} "${names}")
endfunction()

function(zelmar_def_from_list def dll list)
  file(STRINGS ${list} lines REGEX "^[^#]")
  zelmar_write_def(${def} ${dll} "${lines}")
endfunction()

function(zelmar_import_library target def lib)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${ZELMAR_LLVM_DLLTOOL} -m ${ZELMAR_DLLTOOL_MACHINE} -k -d ${def} -l ${lib}
    DEPENDS ${def}
    COMMENT "Import library ${lib}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${lib})
endfunction()
