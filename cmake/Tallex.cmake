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
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        TALLEX_TEST ON)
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

# Build speed for a cold build (CI on a small machine builds everything from scratch).
#  - Line tables only (-g1) in RelWithDebInfo: backtraces keep file and line, and the compiler
#    spends a quarter less time. TALLEX_FULL_DEBUG_INFO=ON brings full debug information back.
#  - TALLEX_PCH: each target of several sources compiles the standard and Qt headers once
#    (cmake/pch/tallex_pch.h, plus GoogleTest for test programs) instead of once per file.
#  - Test code (test programs and their agents, peers and fixtures) is compiled with -Og: it is
#    optimised for debugging, not for speed, and compiles in about half the time of -O2. The
#    libraries and programs under test keep the build type's own optimisation.
option(TALLEX_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
option(TALLEX_PCH "Precompile common headers per target" ON)
option(TALLEX_UNITY "Compile test programs in batches of files" ON)
set(TALLEX_UNITY_BATCH 8 CACHE STRING "Files per batch of a test program")
if(NOT TALLEX_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# The absolute paths of a target's C++ sources.
function(tallex_cpp_sources t out)
  get_target_property(dir ${t} SOURCE_DIR)
  get_target_property(srcs ${t} SOURCES)
  set(cpp)
  foreach(s ${srcs})
    if(s MATCHES "\\.cpp$")
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${dir}/${s}")
      endif()
      list(APPEND cpp "${s}")
    endif()
  endforeach()
  set(${out} ${cpp} PARENT_SCOPE)
endfunction()

# Test code: a test program, the test kit, or a target whose sources all lie in tests folders
# (agents, peers, fixtures).
function(tallex_is_test_code t cpp out)
  get_target_property(is_test ${t} TALLEX_TEST)
  get_target_property(dir ${t} SOURCE_DIR)
  set(result FALSE)
  if(is_test OR dir STREQUAL "${CMAKE_SOURCE_DIR}/testkit")
    set(result TRUE)
  elseif(cpp)
    set(result TRUE)
    foreach(s ${cpp})
      if(NOT s MATCHES "/tests/")
        set(result FALSE)
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(tallex_speed_up_target t)
  get_target_property(type ${t} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(imported ${t} IMPORTED)
  if(imported)
    return()
  endif()
  tallex_cpp_sources(${t} cpp)
  tallex_is_test_code(${t} "${cpp}" test_code)
  if(test_code)
    target_compile_options(${t} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
  endif()
  get_target_property(is_test ${t} TALLEX_TEST)
  if(TALLEX_UNITY AND is_test)
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TALLEX_UNITY_BATCH})
    # A batch includes its files, so GCC takes a test fixture of a file's anonymous namespace,
    # used as the base of its tests, for one declared in a header.
    target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    # Sources of the product compiled into a test program are left out of the batches: their
    # file-local helpers were never meant to share a scope.
    foreach(s ${cpp})
      if(NOT s MATCHES "/tests/")
        set_source_files_properties(${s} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  # A target of one or two files gains little from a shared header; its own would cost more than
  # it saves.
  list(LENGTH cpp cpp_count)
  if(NOT TALLEX_PCH OR cpp_count LESS 3 OR t MATCHES "^tallex_pch_")
    return()
  endif()
  if(test_code)
    target_precompile_headers(${t} REUSE_FROM tallex_pch_test)
  else()
    target_precompile_headers(${t} REUSE_FROM tallex_pch_lib)
  endif()
endfunction()

# The two precompiled headers everything shares: one for the libraries and programs, one (with
# GoogleTest, at the test code's optimisation) for the tests. Every target compiles with -fPIC
# (Qt asks for it), so one header serves shared libraries, static ones and programs alike.
function(tallex_pch_holders)
  if(NOT TALLEX_PCH)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/tallex_pch_stub.cpp)
  file(WRITE ${stub} "// Compiles the shared precompiled header.\n")
  # Linked to Qt Core alone, with the widget modules' headers only on the include path: a header
  # compiled with QT_GUI_LIB defined is refused by every target that does not link Qt Gui.
  set(widget_includes $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
                      $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>)
  add_library(tallex_pch_lib STATIC ${stub})
  target_link_libraries(tallex_pch_lib PRIVATE Qt6::Core)
  target_include_directories(tallex_pch_lib SYSTEM PRIVATE ${widget_includes})
  target_precompile_headers(tallex_pch_lib PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/tallex_pch.h)
  add_library(tallex_pch_test STATIC ${stub})
  target_link_libraries(tallex_pch_test PRIVATE Qt6::Core GTest::gtest)
  target_include_directories(tallex_pch_test SYSTEM PRIVATE ${widget_includes})
  target_compile_options(tallex_pch_test PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
  target_precompile_headers(tallex_pch_test PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/tallex_pch.h <gtest/gtest.h>)
endfunction()

# Applies the above to every target defined below a folder (called once, at the end of the top
# CMakeLists, so that each folder's own CMakeLists needs nothing of it).
function(tallex_speed_up_dir dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    tallex_speed_up_target(${t})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    tallex_speed_up_dir(${d})
  endforeach()
endfunction()
