# Build-wide options, warnings, sanitizers and the helpers every folder uses to add
# its tests, benchmarks and fuzz targets.

option(BUILD_TESTING_TREE "Build the unit, integration and end-to-end tests" ON)
option(BUILD_BENCHMARKS "Build the Google Benchmark programs" ON)
set(SANITIZE "" CACHE STRING "Sanitizer build: empty, address (with undefined), thread or fuzzer")

add_compile_options(-Wall -Wextra -Wpedantic)
# Warnings fail the build under CI. ./x turns them on at every configure under CI=true, so that
# a tree configured before follows it too; a new tree starts from the environment.
if("$ENV{CI}" STREQUAL "true")
  set(warnings_as_errors_default ON)
else()
  set(warnings_as_errors_default OFF)
endif()
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${warnings_as_errors_default})
if(WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# Hardened the Debian way: the flags dpkg-buildflags gives with every hardening feature on
# (stack protector, _FORTIFY_SOURCE, format checks, full RELRO and immediate binding), so that
# what is shipped is built as Debian builds its own packages. Optimisation and debug
# information stay the build type's, and paths stay whole for the debugger.
option(HARDEN "Build with Debian's hardening flags from dpkg-buildflags" OFF)
if(HARDEN)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            "${DPKG_BUILDFLAGS}" --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g[0-9]*|O[0-9sz]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()

if(SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(SANITIZE STREQUAL "fuzzer")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown SANITIZE value '${SANITIZE}'")
endif()

# Adds every immediate subfolder of each named folder that has a CMakeLists.txt, in name
# order, so that parts of the tree can grow without editing a shared list.
function(add_present_subdirectories)
  foreach(dir IN LISTS ARGN)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    if(EXISTS "${path}/CMakeLists.txt")
      add_subdirectory("${path}")
    endif()
  endforeach()
endfunction()

# add_child_subdirectories([BINARY_PREFIX dir]): with a prefix, the children build in
# dir/<child> of the binary tree, which leaves <child> free for a program of that name.
function(add_child_subdirectories)
  cmake_parse_arguments(ARG "" "BINARY_PREFIX" "" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      if(ARG_BINARY_PREFIX)
        add_subdirectory("${child}" "${CMAKE_CURRENT_BINARY_DIR}/${ARG_BINARY_PREFIX}/${child}")
      else()
        add_subdirectory("${child}")
      endif()
    endif()
  endforeach()
endfunction()

if(BUILD_TESTING_TREE AND NOT SANITIZE STREQUAL "fuzzer")
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# project_add_test(NAME SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest program whose cases become ctest tests. Every test carries the label
# "unit" unless other labels are given; the sanitizer passes select tests by label.
function(project_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT BUILD_TESTING_TREE OR SANITIZE STREQUAL "fuzzer")
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # End-to-end tests each start their own X server; one at a time, so that two of them
  # never race for the same free display.
  set(serial "")
  if("e2e" IN_LIST ARG_LABELS)
    set(serial RESOURCE_LOCK xserver)
  endif()
  # Discovery flattens list-valued properties (two labels would arrive as a label and a
  # stray property name), so the labels are set by a script of our own that ctest reads
  # after the discovered tests, from the list of names discovery leaves behind.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS
                       PROPERTIES TIMEOUT 300 ${serial})
  set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels_script}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY PROJECT_TESTS_${label} ${name})
  endforeach()
endfunction()

# project_add_bench(NAME SOURCES ... LIBS ...)
function(project_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_BENCHMARKS OR NOT SANITIZE STREQUAL "")
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY PROJECT_BENCHMARKS ${name})
endfunction()

# project_add_bench_program(NAME SOURCES ...)
# A benchmark that is a plain program printing its own table, such as one that times a
# game from outside; ./x bench runs it with no arguments after the Google Benchmark
# programs. Built only where project_add_bench builds, since a sanitizer skews every figure.
function(project_add_bench_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  if(NOT BUILD_BENCHMARKS OR NOT SANITIZE STREQUAL "")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY PROJECT_BENCH_PROGRAMS ${name})
endfunction()

# project_add_fuzz(NAME SOURCES ... LIBS ...)
# Under SANITIZE=fuzzer the target is a libFuzzer program (run by ./x fuzz). In every
# other build it is linked with a small driver that replays the seed files in
# fuzz/corpus/NAME, and ctest runs it over them, so the targets always compile and
# their seeds stay harmless.
function(project_add_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz-${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  if(SANITIZE STREQUAL "fuzzer")
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/common/ReplayMain.cpp")
    set(corpus "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
    if(BUILD_TESTING_TREE AND EXISTS "${corpus}")
      add_test(NAME fuzz-replay.${name} COMMAND ${target} "${corpus}")
      set_tests_properties(fuzz-replay.${name} PROPERTIES LABELS "unit" TIMEOUT 300)
      set_property(GLOBAL APPEND PROPERTY PROJECT_TESTS_unit ${target})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY PROJECT_FUZZ_TARGETS ${name})
endfunction()
