# What makes a build of this tree quicker without changing what it builds.

# lld links the large sanitized programs in well under the time of the default linker (each
# test program links most of the system). Where the compiler cannot use it, the default stays.
option(MS_LLD "Link with lld when the compiler can" ON)
if(MS_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MS_HAVE_LLD)
  if(MS_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity builds of the libraries: each library's files are compiled a few at a time as one unit,
# so that the Qt and standard headers they share are parsed, and their inline functions
# compiled, once per batch instead of once per file (most of a file's compile). The top
# CMakeLists turns it on for the source folders only; a test program is mostly one file.
option(MS_UNITY "Compile the libraries' files in batches (unity builds)" ON)
set(MS_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unit of a unity build")

# Precompiled headers for the test programs: GoogleTest and the standard and Qt headers the tests
# share, parsed once per build folder instead of once per test file (most of a test file's
# compile). On with clang, whose header image is read lazily: a sanitized test file compiles in
# about half the time. Off with gcc, whose header image (about 200 MB) is read whole into each
# compile and cost as much processor time as parsing the headers saved. ms_test applies them to
# every test program when on. They are made by a target of their own, as a compiler takes them
# only where every macro defined when they were made is defined alike.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ms_pch_default ON)
else()
  set(ms_pch_default OFF)
endif()
option(MS_PCH "Precompile the headers the test programs share" ${ms_pch_default})
function(ms_test_precompiled_headers target)
  if(NOT MS_PCH)
    return()
  endif()
  if(NOT TARGET ms_test_pch)
    set(source ${CMAKE_BINARY_DIR}/ms_test_pch.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// The precompiled headers of the test programs (cmake/BuildSpeed.cmake).\n")
    endif()
    add_library(ms_test_pch OBJECT ${source})
    target_link_libraries(ms_test_pch PRIVATE GTest::gtest Qt6::Widgets)
    ms_warnings(ms_test_pch)
    target_precompile_headers(ms_test_pch PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <QApplication> <QImage> <QPainter> <QWidget>
      <algorithm> <atomic> <chrono> <filesystem> <fstream> <functional> <map> <memory>
      <string> <thread> <vector>)
    ms_ccache_trusts_pch(ms_test_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM ms_test_pch)
  # The headers come from Qt: a test that uses no Qt itself still needs them found.
  target_link_libraries(${target} PRIVATE Qt6::Widgets)
  ms_ccache_trusts_pch(${target})
endfunction()

# ccache takes a precompiled header only when told that its macros and times may be trusted.
function(ms_ccache_trusts_pch target)
  if(MS_CCACHE)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${MS_CCACHE}")
  endif()
endfunction()
