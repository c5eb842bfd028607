# The data the tests, fuzzers and benchmarks see: everything the game ships (data/) with the test
# scenes and templates (tests/data/) laid over it, as a folder of links in the build tree. The game
# itself and its install only ever see data/. Adding or removing a file re-runs this at the next build.
set(VK_TEST_DATA_DIR ${PROJECT_BINARY_DIR}/test-data)
file(GLOB_RECURSE vk_shipped_data CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${PROJECT_SOURCE_DIR}/data
     ${PROJECT_SOURCE_DIR}/data/*)
file(GLOB_RECURSE vk_test_only_data CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${PROJECT_SOURCE_DIR}/tests/data
     ${PROJECT_SOURCE_DIR}/tests/data/*)
file(REMOVE_RECURSE ${VK_TEST_DATA_DIR})
foreach(root_and_list IN ITEMS "data|vk_shipped_data" "tests/data|vk_test_only_data")
  string(REPLACE "|" ";" parts "${root_and_list}")
  list(GET parts 0 root)
  list(GET parts 1 list)
  foreach(file IN LISTS ${list})
    get_filename_component(folder ${VK_TEST_DATA_DIR}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${root}/${file} ${VK_TEST_DATA_DIR}/${file} SYMBOLIC)
  endforeach()
endforeach()
