# Precompiled headers: the standard library and Qt headers nearly every file includes (and
# GoogleTest for the tests) are parsed once per build instead of once per file.
#
# Each header is compiled once, for a small object library of its own, and the libraries, tests,
# tools and fuzz targets reuse that compiled header. A compiler takes a precompiled header only
# where the flags that shape it agree: the same code generation (position-independent code,
# optimisation, sanitizers) and the same macros the headers read (_REENTRANT from the audio
# library's flags, GTEST_HAS_PTHREAD for the tests). The two object libraries therefore take the
# libraries orvid_platform links, which every library links in turn, and only targets that link one
# of the program's libraries reuse them (orvid_links_program_library below).

# With ccache the headers are not precompiled unless asked for: the compiler writes a different
# precompiled header each time, and every file compiled with it then misses the cache, so a fresh
# build directory or another work tree would compile everything again instead of reusing the
# objects ccache holds.
if(ORVID_USE_CCACHE)
  option(ORVID_PRECOMPILE "Precompile the headers most files include" OFF)
else()
  option(ORVID_PRECOMPILE "Precompile the headers most files include" ON)
endif()

# Asked for together with ccache: it caches the files compiled with a precompiled header only when
# it may ignore the macros and time stamps the header carries. Those settings are added to whatever
# the user's configuration holds.
if(ORVID_PRECOMPILE AND ORVID_USE_CCACHE)
  execute_process(COMMAND ${ORVID_CCACHE} --get-config sloppiness
                  OUTPUT_VARIABLE _sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE " " "" _sloppiness "${_sloppiness}")
  string(REPLACE "," ";" _sloppiness "${_sloppiness}")
  list(APPEND _sloppiness pch_defines time_macros include_file_mtime include_file_ctime)
  list(REMOVE_DUPLICATES _sloppiness)
  list(REMOVE_ITEM _sloppiness "")
  list(JOIN _sloppiness "," _sloppiness)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${_sloppiness} ${ORVID_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

set(ORVID_PRECOMPILED_DIR ${CMAKE_CURRENT_LIST_DIR})

function(_orvid_precompiled_owner name header)
  add_library(${name} OBJECT ${ORVID_PRECOMPILED_DIR}/empty.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  # The warnings too: -Wpedantic changes a predefined macro, and gcc refuses the header otherwise.
  target_compile_options(${name} PRIVATE ${ORVID_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${header})
  # A header compiled by clang and restored by ccache would otherwise be refused for its time stamp.
  target_compile_options(${name} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

# orvid_precompiled_headers(<libs...>): called once, in the folder of orvid_platform, with the
# libraries it links, before any target reuses the compiled headers.
function(orvid_precompiled_headers)
  if(ORVID_PRECOMPILE)
    _orvid_precompiled_owner(orvid_precompiled_lib ${ORVID_PRECOMPILED_DIR}/precompiled.h ${ARGN})
    _orvid_precompiled_owner(orvid_precompiled_test ${ORVID_PRECOMPILED_DIR}/precompiled_test.h ${ARGN}
                             GTest::gtest)
  endif()
endfunction()

# orvid_precompiled(<target> lib|test): <target> reuses the compiled header of that kind. Only for
# targets that link one of the program's libraries (they all link orvid_platform).
function(orvid_precompiled target kind)
  if(ORVID_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM orvid_precompiled_${kind})
  endif()
endfunction()

# True in <out> when <libs> name one of the program's libraries (made by orvid_folder_library).
function(orvid_links_program_library out)
  get_property(_libs GLOBAL PROPERTY ORVID_PROGRAM_LIBRARIES)
  set(_found FALSE)
  foreach(_lib IN LISTS ARGN)
    if(_lib IN_LIST _libs)
      set(_found TRUE)
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Every other executable or library below <dir> that links one of the program's libraries (the
# program itself, the tools, the benchmarks) reuses the libraries' compiled header. Called at the
# end of the top folder, once every target exists.
function(orvid_precompile_remaining dir)
  if(NOT ORVID_PRECOMPILE)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    if(_type MATCHES "EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY" AND NOT _reuse AND NOT _own)
      get_target_property(_links ${_t} LINK_LIBRARIES)
      if(_links)
        orvid_links_program_library(_program ${_links})
        if(_program)
          orvid_precompiled(${_t} lib)
        endif()
      endif()
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    orvid_precompile_remaining(${_sub})
  endforeach()
endfunction()
