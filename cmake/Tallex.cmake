# Helpers shared by every folder's CMakeLists.

# tallex_test(<name> SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest program per unit; each test case becomes a ctest test, run under the offscreen
# platform with a private settings root (the test main makes one per process). The build's folders
# reach the tests through testkit (compiled in), not through a ctest environment list, which
# gtest_discover_tests would split at its semicolons.
function(tallex_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tallex_testmain ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# tallex_component(<name> SOURCES ... LIBS ...)
# A deliverable shared library. It binds its own symbols first (-Bsymbolic) so that the static
# common kit it links keeps one copy of its state per library instead of being merged across
# libraries by the dynamic linker.
function(tallex_component name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${L_SOURCES})
  target_link_libraries(${name} PUBLIC tallex_platform ${L_LIBS})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
endfunction()
