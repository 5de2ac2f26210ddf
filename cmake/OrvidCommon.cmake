# Warnings, sanitizers and a helper that builds one folder into a static library
# from every .cpp file it holds, so adding a source file needs no edit here.

set(ORVID_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

if(ORVID_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORVID_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# lld links the several dozen test programs in a fraction of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORVID_HAVE_LLD)
if(ORVID_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# orvid_folder_library(<target> [DEPS <libs...>] [EXCLUDE <files...>] [EXTRA <files...>])
# EXTRA: files of sub-folders, found by the caller's own glob.
function(orvid_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;EXTRA" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  list(APPEND _src ${ARG_EXTRA})
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${_src})
  set_property(GLOBAL APPEND PROPERTY ORVID_PROGRAM_LIBRARIES ${target})
  orvid_precompiled(${target} lib)
  # The files come from a glob, so no CMakeLists.txt changes when one is added, and AUTOMOC looks
  # at a target's files again only when a list file of its folder changed: a folder that gained
  # its first (or another) Q_OBJECT header kept its old moc output. The file list is therefore
  # written into a small list file that the folder includes; it changes exactly when a file comes
  # or goes, and AUTOMOC then runs again.
  list(JOIN _src "\n#   " _listed)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.cmake
       CONTENT "# Files of ${target}, for AUTOMOC to notice a change:\n#   ${_listed}\n")
  include(${CMAKE_CURRENT_BINARY_DIR}/${target}_files.cmake)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVID_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# orvid_gtest(<name> SOURCES <files...> DEPS <libs...> [LABELS <labels>])
function(orvid_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVID_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  orvid_links_program_library(_program ${ARG_DEPS})
  if(_program)
    orvid_precompiled(${name} test)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run-hermetic ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
    "ORVID_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVID_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# orvid_test_support(<name> SOURCES <files...> DEPS <libs...>): files that several test programs
# share (a main(), a fixture), compiled once; each test names <name> among its DEPS.
function(orvid_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVID_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest)
  orvid_links_program_library(_program ${ARG_DEPS})
  if(_program)
    orvid_precompiled(${name} test)
  endif()
endfunction()
