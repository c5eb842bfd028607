# Every third-party library comes from the system's packages (see scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)

if(VK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VK_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# Recast/Detour ship without a CMake package on Debian.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(vk_recast INTERFACE)
target_include_directories(vk_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(vk_recast INTERFACE ${DetourCrowd_LIBRARY} ${Detour_LIBRARY} ${Recast_LIBRARY})

add_library(vk_bullet INTERFACE)
target_link_libraries(vk_bullet INTERFACE PkgConfig::BULLET)

# cpp-httplib is header-only; its header lives directly in /usr/include.
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(vk_httplib INTERFACE)
target_include_directories(vk_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(vk_httplib INTERFACE Threads::Threads)

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(vk_stb INTERFACE)
target_include_directories(vk_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(vk_stb INTERFACE ${STB_LIBRARY})

if(VK_BUILD_WINDOW)
  find_package(SDL2 REQUIRED)
  find_package(OpenGL REQUIRED)
endif()
