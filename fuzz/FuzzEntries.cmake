# The fuzzing entry points' sources and the libraries they read with, shared
# by the fuzz targets (fuzz/) and the regression test (tests/fuzz/), which
# replays saved inputs in every build.
set(HALVANE_FUZZ_ENTRY_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FuzzConsole.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FuzzReaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FuzzScript.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FuzzTargets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/halvane-ase/ASEJson.cpp)
set(HALVANE_FUZZ_ENTRY_LINKS halvane_ase halvane_ui halvane_script halvane_render)
