# Shared build settings and small helpers for every target of the project.

add_library(vk_warnings INTERFACE)
target_compile_options(vk_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)

if(VK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A fuzz build instruments every library for coverage as well as for the sanitizers, so a fuzz target
# that links the engine is guided through the engine's code. Undefined behaviour stops the run: a
# report that only prints would pass unnoticed. The fuzz executables add -fsanitize=fuzzer themselves.
# The function-type check stays off: clang 14 cannot emit it for coroutines (the routines) with
# coverage on ("Cannot represent a difference across sections").
# VK_FUZZ_SANITIZERS picks the checks; "undefined" alone runs a long campaign two to three times
# faster than with address checks, at the price of missing memory errors that do not crash.
set(VK_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers a fuzz build links, comma-separated")
if(VK_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,${VK_FUZZ_SANITIZERS} -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VK_FUZZ_SANITIZERS})
endif()

# vk_fuzzer(NAME SOURCES ... [DEPS ...]) - one libFuzzer executable, in <build>/fuzz.
function(vk_fuzzer name)
  if(NOT VK_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vk_warnings nlohmann_json::nlohmann_json glm::glm)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${VK_FUZZ_SANITIZERS})
  target_compile_definitions(${name} PRIVATE VK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VK_DATA_DIR="${VK_TEST_DATA_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()

# The heavy headers almost every file includes, compiled once for the whole build: every target
# reuses the one precompiled header of vk_pch (one per target would cost ~100 MB of disk each).
# VK_PRECOMPILE=OFF turns it off, e.g. for a compiler whose headers must match flag for flag.
function(vk_precompile name)
  if(NOT VK_PRECOMPILE)
    return()
  endif()
  if(NOT TARGET vk_pch)
    add_library(vk_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
    target_link_libraries(vk_pch PRIVATE vk_warnings nlohmann_json::nlohmann_json glm::glm)
    target_precompile_headers(vk_pch PRIVATE <string> <vector> <memory> <functional> <unordered_map>
                              <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
  endif()
  target_precompile_headers(${name} REUSE_FROM vk_pch)
endfunction()

# vk_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(vk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vk_warnings nlohmann_json::nlohmann_json glm::glm ${ARG_PRIVATE_DEPS})
  vk_precompile(${name})
endfunction()

# vk_test(NAME SOURCES ... [DEPS ...]) - one GoogleTest binary, registered with CTest.
function(vk_test name)
  if(NOT VK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vk_warnings GTest::gtest GTest::gtest_main GTest::gmock
                        nlohmann_json::nlohmann_json glm::glm)
  vk_precompile(${name})
  target_compile_definitions(${name} PRIVATE VK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VK_DATA_DIR="${VK_TEST_DATA_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# vk_benchmark(NAME SOURCES ... [DEPS ...]) - one Google Benchmark binary.
function(vk_benchmark name)
  if(NOT VK_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vk_warnings benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE VK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VK_DATA_DIR="${VK_TEST_DATA_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
