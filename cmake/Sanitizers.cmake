if(MS_SANITIZE)
  set(MS_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${MS_SAN_FLAGS})
  add_link_options(-fsanitize=address,undefined)
  # Programs at a fixed address: the sanitizers' records of every checked place hold pointers,
  # which in a position-independent program are over a million relocations the loader applies
  # at each start (a test program starts once per test) and a quarter of its size.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(MS_TSAN)
  if(MS_SANITIZE)
    message(FATAL_ERROR "MS_TSAN and MS_SANITIZE exclude each other: use two build directories")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(MS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MS_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The libFuzzer targets are built by clang's sanitizer builds. In the tests' tree only a target's
# own file is instrumented, so that each runs a few seconds on its seeds among the tests without a
# tree of its own to build; MS_FUZZ instruments every file, for a real search (scripts/fuzz).
if(MS_FUZZ OR (MS_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  set(MS_FUZZ_TARGETS ON)
else()
  set(MS_FUZZ_TARGETS OFF)
endif()

# ms_fuzzer(name SOURCES sources... LIBS libs... CORPUS dir [OPTIONS libFuzzer flags...]): a
# libFuzzer target where MS_FUZZ_TARGETS. It joins the target "fuzzers" and is a test labelled
# "fuzz" that runs it for $MS_FUZZ_SECONDS (default 5) on its seed corpus; what it finds is
# kept in the build folder, never added to the seeds.
if(MS_FUZZ_TARGETS AND NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()
function(ms_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;OPTIONS" ${ARGN})
  if(MS_FUZZ_TARGETS)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
    add_test(NAME ${name}
      COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" -max_total_time=\${MS_FUZZ_SECONDS:-5} -timeout=30 -print_final_stats=1 -artifact_prefix=\"$1/\" \"$@\""
              $<TARGET_FILE:${name}> ${found} ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS} ${F_OPTIONS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()
