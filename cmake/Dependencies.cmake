# The system packages behind these are installed by scripts/setup, the only list of them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# clang leaves the atomic loads and stores of small structures (a point) to libatomic, where gcc
# inlines them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  link_libraries(atomic)
endif()
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
# The programs link core and imgproc only; videoio is the tests' independent judge of the AVI
# files the programs write.
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc videoio)
find_package(CURL REQUIRED)
pkg_check_modules(LIBVLC REQUIRED IMPORTED_TARGET libvlc)
# Wavenor's live stream and its recordings (the video player keeps libvlc).
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
pkg_check_modules(LIBV4L2 REQUIRED IMPORTED_TARGET libv4l2 libv4lconvert)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
if(MS_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MS_BENCH)
  find_package(benchmark REQUIRED)
endif()

# ms_test(name sources... LIBS libs...): one GoogleTest executable, run by ctest as one test that
# runs all its cases in one process. A process per case cost more than the cases themselves (a
# sanitized program's start and its leak check at exit, over a second each, times about a
# thousand cases); with MS_TEST_EACH_CASE ctest discovers the cases and runs each in a process of
# its own, to pick single cases by name (scripts/test-tsan) or to rule out that one case
# disturbs the next. Every test program gets the headless platform and the program folder
# (tests/support).
option(MS_TEST_EACH_CASE "Run each test case in a process of its own" OFF)
if(MS_TESTS)
  add_library(ms_test_env OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_compile_definitions(ms_test_env PRIVATE MS_TEST_PROGRAM_DIR="${MS_PROGRAM_DIR}")
  target_include_directories(ms_test_env PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(ms_test_env PRIVATE GTest::gtest)
endif()
# The options scripts/test gives every test, strict string checks included, for the tests that
# set their own environment: a program on X runs as an operator's run of a sanitizer build does.
set(MS_SANITIZER_CHECKS
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/asan.supp"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0")

# ms_start_and_close(name PROGRAM program LIBS libs... RC script APP header class RESOURCES
# header TEMPLATE id ENVIRONMENT vars...): a program's start and normal close
# (tests/support/StartAndClose.cpp) as the tests "leaks.<name>" on the headless platform and,
# where xvfb-run is installed, "leaks.<name>OnX" on an X server (where Qt opens D-Bus). In a
# sanitizer build LeakSanitizer judges the exit with scripts/lsan.supp: a leak of our own fails.
function(ms_start_and_close name)
  cmake_parse_arguments(S "" "RC;TEMPLATE" "LIBS;APP;RESOURCES;ENVIRONMENT" ${ARGN})
  set(target ${name}_start_close)
  add_executable(${target} ${CMAKE_SOURCE_DIR}/tests/support/StartAndClose.cpp
    $<TARGET_OBJECTS:ms_test_env>)
  target_link_libraries(${target} PRIVATE ${S_LIBS} platform_mfc_main GTest::gtest)
  list(GET S_APP 0 header)
  list(GET S_APP 1 class)
  target_compile_definitions(${target} PRIVATE MS_APP_HEADER="${header}" MS_APP_CLASS=${class}
    MS_APP_RESOURCES="${S_RESOURCES}" MS_MAIN_TEMPLATE=${S_TEMPLATE})
  ms_resources(${target} ${S_RC})
  ms_warnings(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(checks ${MS_SANITIZER_CHECKS})
  add_test(NAME leaks.${name}StartAndClose COMMAND ${target})
  set_tests_properties(leaks.${name}StartAndClose PROPERTIES LABELS leaks
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${S_ENVIRONMENT};${checks}")
  find_program(MS_XVFB_RUN xvfb-run)
  if(MS_XVFB_RUN)
    add_test(NAME leaks.${name}StartAndCloseOnX
      COMMAND ${MS_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}>)
    set_tests_properties(leaks.${name}StartAndCloseOnX PROPERTIES LABELS leaks
      RESOURCE_LOCK xvfb-run ENVIRONMENT "QT_QPA_PLATFORM=xcb;${S_ENVIRONMENT};${checks}")
  endif()
endfunction()

# A test program in the tests' folder of the build, with GoogleTest and the tests' environment.
function(ms_test_program name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:ms_test_env>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  ms_warnings(${name})
  ms_test_precompiled_headers(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

function(ms_test name)
  ms_test_program(${name} ${ARGN})
  if(MS_TEST_EACH_CASE)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      DISCOVERY_TIMEOUT 60)
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
endfunction()

# ms_wm_test(name SOURCES sources... LIBS libs...): a test program that runs on an X server of
# its own with a window manager managing its windows (tests/support/under_window_manager.sh
# under xvfb-run), for real clicks and keys; label "wm".
function(ms_wm_test name)
  ms_test_program(${name} ${ARGN})
  find_program(MS_XVFB_RUN xvfb-run)
  if(MS_XVFB_RUN)
    add_test(NAME ${name}
      COMMAND ${MS_XVFB_RUN} -a -s "-screen 0 1600x1200x24"
        ${CMAKE_SOURCE_DIR}/tests/support/under_window_manager.sh $<TARGET_FILE:${name}>
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name} PROPERTIES LABELS wm RESOURCE_LOCK xvfb-run
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;${MS_SANITIZER_CHECKS}")
  endif()
endfunction()

# ms_bench(name sources... LIBS libs...): a Google Benchmark executable, only with MS_BENCH.
function(ms_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(MS_BENCH)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    # Every benchmark also runs once, briefly, with the tests: one that aborts or reports an
    # error fails the run instead of waiting for somebody to measure.
    if(MS_TESTS)
      add_test(NAME bench.${name}
        COMMAND ${name} --benchmark_min_time=0.001 --benchmark_repetitions=1
                --benchmark_enable_random_interleaving=false
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
      set_tests_properties(bench.${name} PROPERTIES LABELS bench FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
        ENVIRONMENT MS_BENCH_ONCE=1)
    endif()
  endif()
endfunction()
