# Drops from `list_var` the files under library folders nested in `folder` (src/import/fit in
# src/import): they belong to the nested library.
function(tarvik_drop_nested_folders list_var base folder)
  foreach(other IN LISTS TARVIK_LIBRARY_FOLDERS)
    string(FIND "${other}" "${folder}/" position)
    if(position EQUAL 0)
      list(FILTER ${list_var} EXCLUDE REGEX "^${base}/${other}/")
    endif()
  endforeach()
  set(${list_var} ${${list_var}} PARENT_SCOPE)
endfunction()

# One library per source folder: every .cpp under the folder belongs to it (less nested library
# folders).
#   tarvik_library(<name> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(tarvik_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  tarvik_drop_nested_folders(sources "${CMAKE_SOURCE_DIR}" "${folder}")
  if(NOT sources)
    return() # a folder that has no code yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
  tarvik_thread_sanitize(${name})
  if(TARVIK_UNITY_BUILD)
    # A batch parses the headers once already: precompiling them as well cost more than it
    # saved (a library's precompiled header takes as long as a batch of sixteen files).
    tarvik_unity_build(${name} ${TARVIK_UNITY_BATCH_SIZE})
  else()
    tarvik_precompile_headers(${name} "${sources}")
  endif()
endfunction()

# Compiles the target's files in batches of <batch size> that share one translation unit: the
# Qt, standard and GoogleTest headers and their templates are then parsed, instantiated and
# optimised once per batch instead of once per file. File-local names must therefore be distinct
# across a library's folder (or a test folder): a clash is fixed by naming the helper after its
# file, never by taking the target out of the batches. A file with its own compile options or
# definitions is compiled on its own by CMake.
#   tarvik_unity_build(<name> <batch size>)
function(tarvik_unity_build name batch_size)
  if(NOT TARVIK_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns about a type from an unnamed namespace outside the main file, which in a batch
    # is every file but one; the batch is still one translation unit.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Precompiles the headers most sources include (cmake/TarvikPrecompiled.h and any headers given) for a
# target with enough sources to repay compiling them once.
#   tarvik_precompile_headers(<name> <sources> [extra headers...])
function(tarvik_precompile_headers name sources)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(NOT TARVIK_PRECOMPILED_HEADERS OR count LESS 4)
    return()
  endif()
  target_precompile_headers(${name} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/TarvikPrecompiled.h" ${ARGN})
endfunction()

# Instruments a library of TARVIK_TSAN_FOLDERS, or a test program of one, for ThreadSanitizer.
function(tarvik_thread_sanitize name)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "^tests/" "" folder "${folder}")
  if(TARVIK_TSAN AND folder IN_LIST TARVIK_TSAN_FOLDERS)
    target_compile_options(${name} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  endif()
endfunction()

# One GoogleTest executable per library, every test registered with CTest.
#   tarvik_tests(<name> LIBS ...)
function(tarvik_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  tarvik_drop_nested_folders(sources "${CMAKE_SOURCE_DIR}/tests" "${folder}")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarvik_test_support)
  tarvik_thread_sanitize(${name})
  tarvik_precompile_headers(${name} "${sources}" <gtest/gtest.h>)
  # Test files are longer, so a batch of eight already compiles most of the headers once.
  tarvik_unity_build(${name} 8)
  set_property(GLOBAL APPEND PROPERTY TARVIK_TEST_PROGRAMS ${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A Google Benchmark executable. CI only proves that benchmarks build, so each is one
# translation unit with the helper sources it takes (a whole batch, whatever their number).
function(tarvik_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(TARVIK_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
endfunction()
