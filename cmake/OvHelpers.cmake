# Helpers shared by every folder's CMakeLists.txt.
#
# A library folder holds include/ (public headers), src/ (sources, any depth) and tests/ (GoogleTest sources,
# one test binary per library). Sources are globbed so that adding a file needs no CMake edit.

# Build time: libraries, test binaries and sanitizer binaries are unity builds (batches of OV_UNITY_BATCH sources for
# the libraries, OV_TEST_UNITY_BATCH for the others; ov_build_alone for a source that cannot share a batch), and the
# test binaries share one precompiled header of GoogleTest, gmock and the common standard headers (the sanitizer
# binaries one per sanitizer). The libraries share one of the common standard headers (and the sanitizers' object
# libraries one per sanitizer); a library whose batches share heavy headers of their own precompiles those instead
# (PRECOMPILE_HEADERS of ov_add_library). The library sources that several sanitizer binaries compile in are
# compiled once per sanitizer (ov_share_instrumented_sources). Test sources are optimised for debugging (-Og) outside
# Debug builds by gcc, and not at all in the AddressSanitizer binaries (ov_unoptimised_test_options) or by clang
# (OV_TEST_OPTIMISATION): the code under test is
# the libraries, built with the build type's flags; the tests' own code is mostly assertion macros, costly to optimise.
# Outside Debug builds, test binaries (also the sanitizer ones, which compile library sources in) carry line tables
# only (-g1): enough for backtraces and sanitizer reports, and 7-22% less compile time per source than full debug
# information. The libraries and programs of RelWithDebInfo builds do too (the top-level CMakeLists.txt); a Debug
# build keeps full debug information for the debugger.
option(OV_UNITY_BUILD "Build the libraries, the test binaries and the sanitizer binaries as unity builds" ON)
# Sixteen sources a batch: each batch parses the headers its sources share once (eight libraries' compile time 934 s
# in batches of 8, 872 s in batches of 16, the largest unit's memory alike). A library grouped by folder
# (ov_unity_by_folder) batches each folder alone.
set(OV_UNITY_BATCH 16 CACHE STRING "Sources per unity translation unit")
# The test binaries and the sanitizer binaries as many: their sources are light to optimise (-Og) beside the headers
# of the libraries under test that each of them parses again (the agent's keyboard tests: 57 s of CPU in two batches
# of 8, 42 s in one of 16).
set(OV_TEST_UNITY_BATCH 16 CACHE STRING "Sources per unity translation unit of the test and sanitizer binaries")
# The tests' own code is optimised for debugging (-Og) by gcc, whose -O0 compiles it no faster, and not at all by
# clang, whose -O0 compiles it in a third less time than gcc's -Og (the hardware server's tests: a batch 29 s against
# 20 s; the mapping tests' 40 s against 29 s), and whose -Og is -O1. clang compiles the sanitizer binaries, tests and
# library sources alike, unoptimised as well (OV_INSTRUMENTED_OPTIMISATION): its -O1 over instrumented code is slow
# (the DJ family's controllers under AddressSanitizer 44 s, 16 s at -O0; the sanitizers' object libraries 1079 s of
# compile CPU, 623 s), and the sanitizer binaries' whole run takes 132 s of CPU instead of 60 s.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(OV_CLANG_TESTS ON)
  set(OV_TEST_OPTIMISATION -O0)
  set(OV_INSTRUMENTED_OPTIMISATION -O0)
else()
  set(OV_CLANG_TESTS OFF)
  set(OV_TEST_OPTIMISATION -Og)
  set(OV_INSTRUMENTED_OPTIMISATION -Og)
endif()
# Every target defined after this point is a unity build in batches of OV_UNITY_BATCH sources, unless it says
# otherwise: the test binaries and the sanitizer binaries (which compile library sources in) as well as the libraries.
# A source that cannot share a translation unit is named to ov_build_alone where it is listed.
set(CMAKE_UNITY_BUILD ${OV_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${OV_UNITY_BATCH})
set(OV_STANDARD_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(OV_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <gmock/gmock.h> ${OV_STANDARD_PRECOMPILED_HEADERS})
# The libraries without headers of their own to precompile share one precompiled header of the common standard headers
# (ov_library_pch): most of them are one or two unity batches, each of which parsed those again (1-3 s a batch; the
# 41 libraries without headers of their own: 714 s of compile CPU before, 521 s after). Not in the fuzz build, which
# clang builds with other options and which was not measured with it.

# ov_exclude_dirs(<list variable> dirs...): drops from the list the files under the given sub-folders of the current
# source folder.
function(ov_exclude_dirs var)
  set(kept)
  foreach(file IN LISTS ${var})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${file})
    set(excluded FALSE)
    foreach(dir IN LISTS ARGN)
      string(FIND "${rel}" "${dir}/" at)
      if(at EQUAL 0)
        set(excluded TRUE)
      endif()
    endforeach()
    if(NOT excluded)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# ov_unity_by_folder(<target> sources...): the target's unity batches each hold sources of one folder only (up to
# OV_UNITY_BATCH of them). For a library whose sanitizer test binaries compile whole folders of it in, instrumented,
# and link the rest from the library: a batch that mixed folders would bring a second copy of the instrumented sources.
function(ov_unity_by_folder target)
  foreach(file IN LISTS ARGN)
    get_filename_component(folder ${file} DIRECTORY)
    file(RELATIVE_PATH folder ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "f_${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${OV_UNITY_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${file} PROPERTIES UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# ov_build_alone(files...): sources (relative to the current folder, or absolute) that cannot share a unity batch with
# others, each compiled on its own wherever it is listed, also by targets of other folders (the sanitizer binaries
# compile library sources in). The caller says why beside the call. ov_apply_build_alone() at the end of the top-level
# CMakeLists.txt marks them in every folder.
function(ov_build_alone)
  foreach(file IN LISTS ARGN)
    get_filename_component(file ${file} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY OV_BUILD_ALONE ${file})
  endforeach()
endfunction()

function(ov_apply_build_alone)
  get_property(files GLOBAL PROPERTY OV_BUILD_ALONE)
  if(NOT files)
    return()
  endif()
  set(folders ${PROJECT_SOURCE_DIR})
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    list(APPEND pending ${subfolders})
  endwhile()
  set_source_files_properties(${files} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# ov_add_library(<name> [NO_UNITY] [UNITY_BY_FOLDER] [INCLUDE_DIRS dirs...] [SOURCES globs...] [EXCLUDE_DIRS dirs...]
#                [DEPS libs...] [PRIVATE_DEPS libs...] [PRECOMPILE_HEADERS headers...])
# UNITY_BY_FOLDER: unity batches that never mix folders (see ov_unity_by_folder).
# EXCLUDE_DIRS: sub-folders (relative to the current one) whose sources belong to another target.
# PRECOMPILE_HEADERS: heavy headers that most of the library's sources include.
function(ov_add_library name)
  cmake_parse_arguments(ARG "NO_UNITY;UNITY_BY_FOLDER" ""
                        "INCLUDE_DIRS;SOURCES;EXCLUDE_DIRS;DEPS;PRIVATE_DEPS;PRECOMPILE_HEADERS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES src/*.cpp src/*.c)
  endif()
  if(NOT ARG_INCLUDE_DIRS)
    set(ARG_INCLUDE_DIRS include)
  endif()
  set(globs)
  foreach(g IN LISTS ARG_SOURCES)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${globs})
  # Tests and benchmarks are not the library's: a tests/ or bench/ folder inside the library's own folder is left
  # out, whatever the folders above the library are called (a checkout in a folder named "bench" builds too).
  set(kept)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${src})
    if(NOT relative MATCHES "(^|/)(tests|bench)/")
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(srcs ${kept})
  ov_exclude_dirs(srcs ${ARG_EXCLUDE_DIRS})
  if(NOT srcs)
    # A folder whose sources are not written yet still configures.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_DIRS})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  elseif(ARG_UNITY_BY_FOLDER)
    ov_unity_by_folder(${name} ${srcs})
  endif()
  if(ARG_PRECOMPILE_HEADERS)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE_HEADERS})
  elseif(NOT OV_BUILD_FUZZ)
    ov_library_precompiled_header_target()
    target_precompile_headers(${name} REUSE_FROM ov_library_pch)
  endif()
endfunction()

# ov_library_precompiled_header_target([<sanitizers>]): the library whose precompiled header of the common standard
# headers the libraries reuse (ov_library_pch), or the instrumented library sources of those sanitizers
# (ov_tsan_library_pch, ov_asan_library_pch), made on first call: a library of one empty source, with their options.
function(ov_library_precompiled_header_target)
  set(name ov_library_pch)
  if(ARGC GREATER 0)
    ov_sanitizer_short_name(${ARGV0} short)
    set(name ov_${short}_library_pch)
  endif()
  if(TARGET ${name})
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/${name}/empty.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The libraries' shared precompiled header is built with this library.\n")
  endif()
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${source})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${OV_STANDARD_PRECOMPILED_HEADERS})
  if(ARGC GREATER 0)
    ov_instrumented_options(${name} ${ARGV0})
  endif()
endfunction()

# ov_test_binary_options(<target>): what every test binary is compiled with beyond the build type's flags.
function(ov_test_binary_options target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-g1>)
endfunction()

# ov_instrumented_options(<target> <sanitizers>): a sanitizer test binary's, or its instrumented sources', flags: the
# test binaries' optimisation (-Og: the instrumented code compiles in about half the time -O2 takes, and the
# sanitizers find the same faults) and the sanitizers, with frame pointers for their stacks.
function(ov_instrumented_options target sanitizers)
  target_compile_options(${target} PRIVATE -fsanitize=${sanitizers} -fno-omit-frame-pointer)
  ov_test_binary_options(${target})
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${OV_INSTRUMENTED_OPTIMISATION}>)
endfunction()

# ov_instrumented_precompiled_headers(<target> <sanitizers>): instrumented library sources apart from their test binary
# (an object library) reuse a precompiled header of the common standard headers built with their options (that of
# the test binaries, position-independent for executables and unoptimised under AddressSanitizer, does not fit
# them): the ThreadSanitizer object libraries' compile CPU 250 s before, 204 s after (with the header's 5 s); a batch
# of the device pictures' AddressSanitizer sources 31 s before, 26 s after.
function(ov_instrumented_precompiled_headers target sanitizers)
  ov_library_precompiled_header_target(${sanitizers})
  ov_sanitizer_short_name(${sanitizers} short)
  target_precompile_headers(${target} REUSE_FROM ov_${short}_library_pch)
endfunction()

# ov_unoptimised_test_options(<target>): the AddressSanitizer binaries' tests (their library sources are compiled
# apart, by ov_share_instrumented_sources) are not optimised: the test bodies' assertions, each a few instrumented
# temporaries, took -Og 40% longer to compile than -O0 (the agent's keyboard tests: 94 s of CPU against 57 s), and the
# sanitizers check unoptimised code as fully. The library code they exercise keeps the instrumented sources' -Og
# under gcc, and so its speed; gcc's ThreadSanitizer binaries keep -Og throughout (-O0 compiled their tests no
# faster). Under clang every instrumented source is unoptimised (OV_INSTRUMENTED_OPTIMISATION).
function(ov_unoptimised_test_options target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
endfunction()

# ov_sanitizer_short_name(<sanitizers> <variable>): tsan for thread, asan for address,undefined.
function(ov_sanitizer_short_name sanitizers var)
  string(REPLACE "address,undefined" "asan" short "${sanitizers}")
  string(REPLACE "thread" "tsan" short "${short}")
  string(MAKE_C_IDENTIFIER "${short}" short)
  set(${var} ${short} PARENT_SCOPE)
endfunction()

# ov_add_script_test(<name> TIMEOUT <seconds> SCRIPT <path> [INTERPRETER <program>] [UNPRIVILEGED] [ARGS args...]): an
# end-to-end script run by Python 3 (or the given interpreter), without a display and with message boxes on standard
# error. Exit status 77 marks the test skipped; the script prints why. Nothing is added without tests or an
# interpreter. UNPRIVILEGED labels it "unprivileged": a suite run as root runs it once more as an account without
# rights (scripts/test-unprivileged), as it does the test binaries of ov_add_tests(... UNPRIVILEGED).
function(ov_add_script_test name)
  cmake_parse_arguments(ARG "UNPRIVILEGED" "TIMEOUT;SCRIPT;INTERPRETER" "ARGS" ${ARGN})
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_INTERPRETER)
    if(NOT Python3_Interpreter_FOUND)
      return()
    endif()
    set(ARG_INTERPRETER ${Python3_EXECUTABLE})
  endif()
  add_test(NAME ${name} COMMAND ${ARG_INTERPRETER} ${ARG_SCRIPT} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
                       ENVIRONMENT "DISPLAY=;OV_MESSAGEBOX=stderr")
  if(ARG_UNPRIVILEGED)
    set_tests_properties(${name} PROPERTIES LABELS unprivileged)
  endif()
endfunction()

# ov_add_tests(<library> [UNPRIVILEGED] [SOURCES globs...] [EXCLUDE_DIRS dirs...] [DEPS libs...])
# Builds <library>_tests from tests/*.cpp (less the sources under EXCLUDE_DIRS) and registers every test case with ctest, so
# that ctest -j runs them in parallel. Every test gets a private scratch folder in OV_TEST_TMP, no display and its
# message boxes on standard error. A test source that needs the checkout's or the build's folders includes
# "OV/TestSupport/TestPaths.h". UNPRIVILEGED labels every test "unprivileged" (see ov_add_script_test).
# ov_test_precompiled_header_target([<sanitizers>]): the one target whose precompiled header every test binary reuses
# (ov_test_pch), or every sanitizer test binary of those sanitizers (ov_tsan_pch, ov_asan_pch), made on first call. It
# is a test binary's twin (an executable with their compile options and GoogleTest's usage requirements, -fPIE alike),
# so the header fits them all: one 120 MB header and one compiler run per build instead of one per test binary, and
# one compiler-cache entry instead of one per test folder. A test binary whose own options made the header unusable
# would stop the build (-Winvalid-pch under -Werror) rather than silently compile without it.
# A test binary's own header of the library headers its batches share does not pay: their time is mostly their test
# bodies' code, and such a header takes 9-15 s to build (the hardware server's tests, measured side by side: a batch
# 1-2 s faster of thirteen; the mapping, editor, widget and controller tests' totals from 6 s less to 29 s more).
function(ov_test_precompiled_header_target)
  set(name ov_test_pch)
  if(ARGC GREATER 0)
    ov_sanitizer_short_name(${ARGV0} short)
    set(name ov_${short}_pch)
  endif()
  if(TARGET ${name})
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/${name}/main.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The test binaries' shared precompiled header is built with this program.\nint main() { return 0; }\n")
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${source})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${name})
  target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest pthread)
  target_precompile_headers(${name} PRIVATE ${OV_TEST_PRECOMPILED_HEADERS})
  if(ARGC GREATER 0)
    ov_instrumented_options(${name} ${ARGV0})
    if(ARGV0 MATCHES "address")
      ov_unoptimised_test_options(${name})
    endif()
    target_link_options(${name} PRIVATE -fsanitize=${ARGV0})
  else()
    ov_test_binary_options(${name})
    target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${OV_TEST_OPTIMISATION}>)
  endif()
endfunction()

function(ov_add_tests lib)
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "UNPRIVILEGED" "" "SOURCES;EXCLUDE_DIRS;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES tests/*.cpp)
  endif()
  set(globs)
  foreach(g IN LISTS ARG_SOURCES)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${globs})
  ov_exclude_dirs(srcs ${ARG_EXCLUDE_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${lib}_tests ${srcs})
  target_link_libraries(${lib}_tests PRIVATE ${lib} ${ARG_DEPS} ovtestsupport GTest::gmock GTest::gtest_main pthread)
  # The data folder relative to the checkout: the absolute folders are in OV/TestSupport/TestPaths.h (see
  # tests/support), so that no test source's command line names the checkout or the build folder.
  file(RELATIVE_PATH data_folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  target_compile_definitions(${lib}_tests PRIVATE OV_TEST_DATA_FOLDER="${data_folder}")
  set_target_properties(${lib}_tests PROPERTIES UNITY_BUILD_BATCH_SIZE ${OV_TEST_UNITY_BATCH})
  ov_test_precompiled_header_target()
  target_precompile_headers(${lib}_tests REUSE_FROM ov_test_pch)
  ov_test_binary_options(${lib}_tests)
  target_compile_options(${lib}_tests PRIVATE $<$<NOT:$<CONFIG:Debug>>:${OV_TEST_OPTIMISATION}>)
  set(labels)
  if(ARG_UNPRIVILEGED)
    set(labels LABELS unprivileged)
  endif()
  # Each property takes one value: the discovery writes the properties out as one flat list, where a list value (two
  # variables in ENVIRONMENT) would run into the property names after it. The second variable is therefore a
  # modification of its own.
  gtest_discover_tests(${lib}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES # parametrised cases are named by their name generators, not by their parameter's bytes
    PROPERTIES TIMEOUT 120
               ENVIRONMENT "DISPLAY="
               ENVIRONMENT_MODIFICATION "OV_MESSAGEBOX=set:stderr"
               ${labels})
endfunction()

# ov_add_sanitizer_tests(<target> SANITIZE <sanitizers> SOURCES files... [TEST <name>] [TIMEOUT <seconds>]
#                        [INCLUDE_DIRS dirs...] [DEPS libs...] [COMPILE_OPTIONS options...] [ARGS args...]
#                        [ENVIRONMENT vars...] [SUPPRESSIONS <file>])
# A test binary whose sources (the tests and the library sources they exercise) are compiled with the given
# sanitizers (thread; address,undefined), linking the rest as it is built, registered with ctest as <name> (timeout
# 120 s unless given). Under ThreadSanitizer a report fails the test (TSAN_OPTIONS halt_on_error=1 exitcode=66)
# unless ENVIRONMENT sets TSAN_OPTIONS itself. SUPPRESSIONS names a ThreadSanitizer suppressions file that is compiled
# into the binary (its __tsan_default_suppressions), so that the binary reports alike run by ctest or by hand. Not built when the whole build is sanitized (OV_SANITIZE) or without
# tests. The library sources among SOURCES (those outside tests/ folders) that other sanitizer binaries compile too are
# compiled once for all of them (ov_share_instrumented_sources).
function(ov_add_sanitizer_tests target)
  cmake_parse_arguments(ARG "" "SANITIZE;TEST;TIMEOUT;SUPPRESSIONS"
                        "SOURCES;INCLUDE_DIRS;DEPS;COMPILE_OPTIONS;ARGS;ENVIRONMENT" ${ARGN})
  if(NOT OV_BUILD_TESTS OR OV_SANITIZE)
    return()
  endif()
  set(sources)
  set(library_sources)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND sources ${source})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(FIND "${source}" "${PROJECT_BINARY_DIR}/" in_build)
    if(NOT relative MATCHES "(^|/)tests/" AND NOT relative MATCHES "^\\.\\./" AND NOT in_build EQUAL 0)
      list(APPEND library_sources ${source})
    endif()
  endforeach()
  if(ARG_SUPPRESSIONS)
    get_filename_component(ov_suppressions_file ${ARG_SUPPRESSIONS} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ov_suppressions_file})
    file(READ ${ov_suppressions_file} ov_suppressions_text)
    file(RELATIVE_PATH ov_suppressions_name ${PROJECT_SOURCE_DIR} ${ov_suppressions_file})
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_suppressions.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/TsanSuppressions.cpp.in ${generated} @ONLY)
    list(APPEND sources ${generated})
  endif()
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES OV_INSTRUMENTED_SOURCES "${library_sources}"
                                             UNITY_BUILD_BATCH_SIZE ${OV_TEST_UNITY_BATCH})
  set_property(GLOBAL APPEND PROPERTY OV_SANITIZER_BINARIES ${target})
  if(ARG_SANITIZE MATCHES "address")
    set_target_properties(${target} PROPERTIES OV_UNOPTIMISED_TESTS ON)
  endif()
  ov_instrumented_options(${target} ${ARG_SANITIZE})
  ov_test_precompiled_header_target(${ARG_SANITIZE})
  ov_sanitizer_short_name(${ARG_SANITIZE} short)
  target_precompile_headers(${target} REUSE_FROM ov_${short}_pch)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's warning about thread fences under ThreadSanitizer, which clang instruments without one.
    list(REMOVE_ITEM ARG_COMPILE_OPTIONS -Wno-tsan)
  endif()
  target_compile_options(${target} PRIVATE ${ARG_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE -fsanitize=${ARG_SANITIZE})
  if(ARG_INCLUDE_DIRS)
    target_include_directories(${target} PRIVATE ${ARG_INCLUDE_DIRS})
  endif()
  if(OV_CLANG_TESTS)
    list(TRANSFORM ARG_DEPS REPLACE "^ovallocationcounter$" ovallocationcounter_sanitized)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  if(NOT ARG_TEST)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_SANITIZE MATCHES "thread" AND NOT "${ARG_ENVIRONMENT}" MATCHES "TSAN_OPTIONS=")
    list(APPEND environment "TSAN_OPTIONS=halt_on_error=1 exitcode=66")
  endif()
  add_test(NAME ${ARG_TEST} COMMAND ${target} ${ARG_ARGS})
  set_tests_properties(${ARG_TEST} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()

# ov_share_instrumented_sources(): the library sources that several sanitizer binaries compile in with the same
# instrumentation are compiled once, into object libraries that those binaries link in their place. Called once, at
# the end of the top-level CMakeLists.txt, when every binary and its options are known.
# The same instrumentation: equal compile options and definitions, the warnings they turn off aside (the object
# library turns off those of all its binaries) and the binaries' test-data folders (OV_TEST_*), which their tests
# read. Each object library holds the sources of one folder that the same binaries compile in, so that its unity
# batches never mix folders and a binary links only the instrumented sources it compiled before. A source with compile
# properties of its own in a binary's folder stays in each binary. The object library compiles with the include
# folders and libraries of all its binaries. An AddressSanitizer binary's library sources that no other binary
# compiles go into one object library of its own (<binary>_library, of any folders), so that its tests alone are
# compiled without optimisation (ov_unoptimised_test_options): AddressSanitizer binaries' compile CPU 576 s before,
# 451 s after (the agent's keyboards 238 s, 171 s), their tests as fast.
function(ov_instrumented_definitions binary var)
  get_target_property(definitions ${binary} COMPILE_DEFINITIONS)
  if(NOT definitions)
    set(definitions)
  endif()
  list(FILTER definitions EXCLUDE REGEX "^OV_TEST_")
  set(${var} "${definitions}" PARENT_SCOPE)
endfunction()

function(ov_instrumented_kind binary var)
  get_target_property(options ${binary} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-Wno-")
  ov_instrumented_definitions(${binary} definitions)
  set(${var} "${options}|${definitions}" PARENT_SCOPE)
endfunction()

function(ov_share_instrumented_sources)
  get_property(binaries GLOBAL PROPERTY OV_SANITIZER_BINARIES)
  # The binaries of each instrumented source, per kind of instrumentation.
  foreach(binary IN LISTS binaries)
    ov_instrumented_kind(${binary} kind)
    string(MD5 kind_${binary} "${kind}")
    get_target_property(sources ${binary} OV_INSTRUMENTED_SOURCES)
    foreach(source IN LISTS sources)
      string(MD5 id "${kind_${binary}}${source}")
      list(APPEND binaries_${id} ${binary})
    endforeach()
  endforeach()
  set(property_names COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES OBJECT_DEPENDS)
  set(groups)
  foreach(binary IN LISTS binaries)
    get_target_property(sources ${binary} OV_INSTRUMENTED_SOURCES)
    foreach(source IN LISTS sources)
      string(MD5 id "${kind_${binary}}${source}")
      list(LENGTH binaries_${id} count)
      list(GET binaries_${id} 0 first)
      get_target_property(unoptimised_tests ${binary} OV_UNOPTIMISED_TESTS)
      if(NOT first STREQUAL binary OR (count LESS 2 AND NOT unoptimised_tests))
        continue()
      endif()
      set(shareable TRUE)
      foreach(user IN LISTS binaries_${id})
        foreach(name IN LISTS property_names)
          get_source_file_property(value ${source} TARGET_DIRECTORY ${user} ${name})
          if(value)
            set(shareable FALSE)
          endif()
        endforeach()
      endforeach()
      if(NOT shareable)
        continue()
      endif()
      get_filename_component(folder ${source} DIRECTORY)
      if(count LESS 2)
        # The binary's own library sources, of any folders: only it links them.
        string(MD5 group "${binary}|${kind_${binary}}")
        set(folder "")
      else()
        string(MD5 group "${binaries_${id}}|${kind_${binary}}|${folder}")
      endif()
      if(NOT DEFINED group_sources_${group})
        list(APPEND groups ${group})
        set(group_binaries_${group} ${binaries_${id}})
        set(group_folder_${group} ${folder})
      endif()
      list(APPEND group_sources_${group} ${source})
    endforeach()
  endforeach()
  foreach(group IN LISTS groups)
    set(users ${group_binaries_${group}})
    list(GET users 0 first)
    get_target_property(options ${first} COMPILE_OPTIONS)
    list(FILTER options EXCLUDE REGEX "^-Wno-")
    ov_instrumented_definitions(${first} definitions)
    set(include_dirs)
    set(libraries)
    foreach(user IN LISTS users)
      get_target_property(user_options ${user} COMPILE_OPTIONS)
      list(FILTER user_options INCLUDE REGEX "^-Wno-")
      list(APPEND options ${user_options})
      get_target_property(user_include_dirs ${user} INCLUDE_DIRECTORIES)
      if(user_include_dirs)
        list(APPEND include_dirs ${user_include_dirs})
      endif()
      get_target_property(user_libraries ${user} LINK_LIBRARIES)
      foreach(library IN LISTS user_libraries)
        if(TARGET ${library})
          get_target_property(type ${library} TYPE)
          if(NOT type STREQUAL "OBJECT_LIBRARY")
            list(APPEND libraries ${library})
          endif()
        elseif(library MATCHES "::" AND NOT library MATCHES "^::@")
          # (::@ entries mark the folder of a later target_link_libraries call.) An imported target of a folder's own
          # is not seen here, and the object library would compile without its include folders: import it GLOBAL
          # (pkg_check_modules(... IMPORTED_TARGET GLOBAL ...); find_package's are, CMAKE_FIND_PACKAGE_TARGETS_GLOBAL).
          message(FATAL_ERROR "${user} links ${library}, which the instrumented sources shared here cannot see")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES options)
    list(REMOVE_DUPLICATES include_dirs)
    list(REMOVE_DUPLICATES libraries)
    # Named by the first binary's sanitizers and the folder (ov_tsan_src_Dawlink_pages_src), or by the one binary
    # (ovdrvframework_asan_tests_library).
    string(REGEX MATCH "-fsanitize=([^;]*)" _ "${options}")
    set(sanitizers ${CMAKE_MATCH_1})
    if(group_folder_${group})
      ov_sanitizer_short_name("${sanitizers}" short)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${group_folder_${group}})
      string(MAKE_C_IDENTIFIER "ov_${short}_${folder}" name)
    else()
      set(name ${first}_library)
    endif()
    set(unique ${name})
    set(n 2)
    while(TARGET ${unique})
      set(unique ${name}_${n})
      math(EXPR n "${n} + 1")
    endwhile()
    add_library(${unique} OBJECT ${group_sources_${group}})
    set_target_properties(${unique} PROPERTIES COMPILE_OPTIONS "${options}" COMPILE_DEFINITIONS "${definitions}"
                                               INCLUDE_DIRECTORIES "${include_dirs}"
                                               UNITY_BUILD_BATCH_SIZE ${OV_TEST_UNITY_BATCH})
    target_link_libraries(${unique} PRIVATE ${libraries})
    ov_instrumented_precompiled_headers(${unique} ${sanitizers})
    foreach(user IN LISTS users)
      get_target_property(user_sources ${user} SOURCES)
      list(REMOVE_ITEM user_sources ${group_sources_${group}})
      set_target_properties(${user} PROPERTIES SOURCES "${user_sources}")
      target_link_libraries(${user} PRIVATE ${unique})
    endforeach()
  endforeach()
  foreach(binary IN LISTS binaries)
    get_target_property(unoptimised_tests ${binary} OV_UNOPTIMISED_TESTS)
    if(unoptimised_tests)
      ov_unoptimised_test_options(${binary})
    endif()
  endforeach()
endfunction()

# ov_add_fuzzer(<name> SOURCES files... [DEPS libs...] [INCLUDE_DIRS dirs...]): a libFuzzer target, built in the fuzz
# build (OV_BUILD_FUZZ, configured by scripts/fuzz with clang) into the build folder's top. In the ordinary build with
# tests, the same sources are linked with a replay main instead (<name>_replay, tests/support/fuzz) and the test
# FuzzSeeds.<name> runs the target's entry point on its seeds and kept inputs (scripts/fuzz-seeds, which `make fuzz`
# starts from too): a target that no longer builds, or an input that crashes it, fails the ordinary build or tests.
function(ov_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INCLUDE_DIRS" ${ARGN})
  if(OV_BUILD_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${ARG_INCLUDE_DIRS})
    target_compile_options(${name} PRIVATE -Werror -fsanitize=fuzzer,address)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  elseif(OV_BUILD_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz/FuzzReplayMain.cpp)
    set_target_properties(${name}_replay PROPERTIES UNITY_BUILD OFF)
    target_include_directories(${name}_replay PRIVATE ${ARG_INCLUDE_DIRS})
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    ov_test_binary_options(${name}_replay)
    add_test(NAME FuzzSeeds.${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-replay ${name} $<TARGET_FILE:${name}_replay>
                     ${PROJECT_BINARY_DIR}/bin)
    set_tests_properties(FuzzSeeds.${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "DISPLAY=;OV_MESSAGEBOX=stderr")
  endif()
endfunction()

# ov_add_bench(<library> [DEPS libs...]): bench/*.cpp as one Google Benchmark program, built by `make bench`.
function(ov_add_bench lib)
  if(NOT OV_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(srcs)
    add_executable(${lib}_bench ${srcs})
    # One source per translation unit: a benchmark's timed loops are optimised as the file spells them, without
    # another file's code inlined beside them.
    set_target_properties(${lib}_bench PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${lib}_bench PRIVATE ${lib} ${ARG_DEPS} ovtestsupport ovbenchmain)
  endif()
endfunction()

# ov_pack_relative_relocations(<program>): links the program with packed relative relocations where the linker has
# them. A program's pointer tables are relocated at every start; packed, that table is a few kilobytes instead of the
# megabyte (24 bytes a pointer) that the loader reads at start and the process then keeps resident.
# The system linker has them (lld 14 does not): the program links with it.
function(ov_pack_relative_relocations target)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=bfd;LINKER:-z,pack-relative-relocs" OV_BFD_PACKS_RELATIVE_RELOCS)
  if(OV_BFD_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE -fuse-ld=bfd "LINKER:-z,pack-relative-relocs")
  endif()
endfunction()

# ov_lean_program(<program> [HOT_FUNCTIONS <list file>]): a long-running program that should stay small in memory.
# The kernel maps a program's code in blocks of 64 KB around each page it touches, so that a program whose start
# calls one function from each of its objects keeps nearly all of its code resident. Every library the program links
# is compiled with a section per function and per datum (ov_apply_lean_programs at the end of the top-level
# CMakeLists.txt marks them), and the program is linked without the sections nothing reaches. The hot-function list
# (mangled names, one a line, written by scripts/hot-functions) names the functions its start, idle and first unit
# run; they are placed together at the front of its code, so that those blocks hold nothing else.
function(ov_lean_program target)
  cmake_parse_arguments(ARG "" "HOT_FUNCTIONS" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY OV_LEAN_PROGRAMS ${target})
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  # The system linker, whose own script the hot functions are ordered in.
  target_link_options(${target} PRIVATE -fuse-ld=bfd "LINKER:--gc-sections")
  if(NOT ARG_HOT_FUNCTIONS)
    return()
  endif()
  get_filename_component(list ${ARG_HOT_FUNCTIONS} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} names REGEX "^[A-Za-z_.$][A-Za-z0-9_.$]*$")
  # The linker's own script for a position-independent program, with the listed functions' sections first in .text
  # (one .text, as debuggers and profilers expect). A name that no longer exists matches nothing.
  find_program(OV_SYSTEM_LINKER NAMES ld.bfd ld REQUIRED)
  execute_process(COMMAND ${OV_SYSTEM_LINKER} --verbose -pie OUTPUT_VARIABLE verbose RESULT_VARIABLE status ERROR_QUIET)
  set(rule "==================================================\n")
  string(FIND "${verbose}" "${rule}" first)
  string(FIND "${verbose}" "${rule}" last REVERSE)
  set(text_start "  .text           :\n  {\n")
  string(FIND "${verbose}" "${text_start}" at)
  if(status OR first EQUAL -1 OR last LESS_EQUAL first OR at EQUAL -1)
    message(WARNING "${target}: the linker's script has no .text to order; the hot functions stay where they are")
    return()
  endif()
  string(LENGTH "${rule}" rule_length)
  math(EXPR begin "${first} + ${rule_length}")
  math(EXPR length "${last} - ${begin}")
  string(SUBSTRING "${verbose}" ${begin} ${length} script)
  # First what every start runs besides the listed functions: the processor detection of the runtime (the
  # multi-versioned kernels' resolvers call it), the program's entry, main and the static initialisers.
  set(hot "    *libgcc.a:cpuinfo.o(.text .text.*)\n    *Scrt1.o(.text)\n    *(.text.startup .text.startup.*)\n")
  foreach(name IN LISTS names)
    string(APPEND hot "    *(.text.${name})\n")
  endforeach()
  string(REPLACE "${text_start}" "${text_start}${hot}" script "${script}")
  set(script_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-hot-functions.ld)
  file(CONFIGURE OUTPUT ${script_file} CONTENT "${script}" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:-T,${script_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script_file})
endfunction()

# The code a lean program links: its libraries of this project, and theirs, compiled with a section per function and
# per datum so that the program's link can leave out what nothing reaches and order what its start runs.
function(ov_apply_lean_programs)
  get_property(programs GLOBAL PROPERTY OV_LEAN_PROGRAMS)
  set(pending)
  foreach(program IN LISTS programs)
    get_target_property(libraries ${program} LINK_LIBRARIES)
    if(libraries)
      list(APPEND pending ${libraries})
    endif()
  endforeach()
  set(seen)
  while(pending)
    list(POP_FRONT pending library)
    if(library MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(library ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${library} OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(imported ${library} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      target_compile_options(${library} PRIVATE -ffunction-sections -fdata-sections)
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(more ${library} ${property})
      if(more)
        list(APPEND pending ${more})
      endif()
    endforeach()
  endwhile()
endfunction()
