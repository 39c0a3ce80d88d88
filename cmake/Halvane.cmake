# Helpers shared by the module, test, tool and benchmark folders.
include(GoogleTest)

# The real-world fixtures live beside the repository in a developer's
# workspace; a user's clone has none and the tests that need them skip.
set(HALVANE_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures" CACHE PATH
    "Folder of real model and image files used by the loader tests")

# The environment every test runs in. Sanitizer builds check leaks and stop
# at the first report; the system's GL libraries keep memory until exit, which
# the suppression file names. The leak checker does not follow __tls_get_addr:
# its guess at the extent of a dynamically loaded library's TLS block reads a
# heap chunk's header as the block's size wherever the heap places the GL
# driver's block at a page's 16th byte (it depends on the environment's size),
# and its exit-time scan then crashes ("Tracer caught signal 11") after the
# test passed. Static TLS is still searched; what only the GL driver's own TLS
# holds is the driver's, which the suppressions name.
set(HALVANE_TEST_ENV "HALVANE_FIXTURES=${HALVANE_FIXTURES_DIR}" "HALVANE_SOURCE=${PROJECT_SOURCE_DIR}")
if(HALVANE_SANITIZE)
  list(APPEND HALVANE_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# Every test ends within this many seconds, so that one that runs away (an
# endless loop) fails instead of stalling the suite: room for the sanitizer
# build on two cores. A test that needs longer sets a TIMEOUT of its own.
set(HALVANE_TEST_TIMEOUT 600)

# halvane_library(NAME SOURCES... [LINKS ...]): one module's library, static
# unless BUILD_SHARED_LIBS is on (then with a SONAME of the version's first two
# numbers). Inside the tree it sees every header; installed, only the public
# ones under include/halvane/. Installed as Halvane::NAME without "halvane_".
function(halvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                            $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  string(REGEX REPLACE "^halvane_" "" exported ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${exported} VERSION ${PROJECT_VERSION}
                                           SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set_property(GLOBAL APPEND PROPERTY HALVANE_LIBRARIES ${name})
endfunction()

# halvane_test(NAME SOURCES... [LINKS ...] [TIMEOUT SECONDS]): one GoogleTest
# executable whose cases CTest lists one by one, each bound by TIMEOUT
# (HALVANE_TEST_TIMEOUT unless given). GL tests get SDL's offscreen driver, so
# they need no X server. The environment and the bound are set on the listed
# cases by a file of our own that CTest reads after the list: the discovery's
# PROPERTIES split a list value into separate arguments, so every variable
# after the first would be lost.
function(halvane_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${HALVANE_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} halvane_test_support GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  set(environment "SDL_VIDEODRIVER=offscreen;${HALVANE_TEST_ENV}")
  set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${environment_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==] TIMEOUT ${ARG_TIMEOUT})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
endfunction()

# halvane_benchmark(NAME SOURCES... [LINKS ...])
function(halvane_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
endfunction()
