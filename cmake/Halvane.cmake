# Helpers shared by the module, test, tool and benchmark folders.
include(GoogleTest)

# The real-world fixtures live beside the repository in a developer's
# workspace; a user's clone has none and the tests that need them skip.
set(HALVANE_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures" CACHE PATH
    "Folder of real model and image files used by the loader tests")

# The environment every test runs in. Sanitizer builds check leaks and stop
# at the first report; the system's GL libraries keep memory until exit, which
# the suppression file names.
set(HALVANE_TEST_ENV "HALVANE_FIXTURES=${HALVANE_FIXTURES_DIR}" "HALVANE_SOURCE=${PROJECT_SOURCE_DIR}")
if(HALVANE_SANITIZE)
  list(APPEND HALVANE_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# halvane_library(NAME SOURCES... [LINKS ...])
function(halvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# halvane_test(NAME SOURCES... [LINKS ...]): one GoogleTest executable whose
# cases CTest lists one by one. GL tests get SDL's offscreen driver, so they
# need no X server.
function(halvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} halvane_test_support GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;${HALVANE_TEST_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# halvane_benchmark(NAME SOURCES... [LINKS ...])
function(halvane_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
endfunction()
