# Helpers shared by every folder's CMakeLists.txt.

# vxq_plugin(target): a run-time loaded plug-in (ELF shared object) with the given
# suffix (".dlf" or ".dlr"). Only symbols marked for export leave the library, so the
# copies of the shared sources it links never interpose with the program's.
function(vxq_plugin target suffix)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX "${suffix}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

# vxq_module_folder(target folder): the include path of a library and of whatever links
# it. It names the library's own source folder, reached as "folder/..." through a link in
# the build tree, and include/ - never the repository root - so a file can include only
# headers of its own library, of include/vxq and of the libraries its target links.
function(vxq_module_folder target folder)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CMAKE_BINARY_DIR}/module_include/${key})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root} ${PROJECT_SOURCE_DIR}/include)
endfunction()

# vxq_add_subfolders(): adds every folder below the current one that has a
# CMakeLists.txt, so an area joins the build by adding its folder.
function(vxq_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# vxq_test(name SOURCES ... [LIBS ...] [LABELS label]): one GoogleTest executable
# registered with CTest, test by test, labelled "unit" unless a label is given (window
# tests: "gui").
function(vxq_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # One label per test: the discovery script splits a list of labels apart.
  set(label unit)
  if(T_LABELS)
    set(label ${T_LABELS})
  endif()
  # Window tests end the toolkit after their last test (see tests/common/gui_shutdown.cpp).
  if(label STREQUAL "gui")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/gui_shutdown.cpp)
    target_link_libraries(${name} PRIVATE vxqui)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()

# vxq_fuzz(name SOURCES ... LIBS ... [CORPUS dir]): one libFuzzer target.
function(vxq_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # Targets share the tests' helpers (common/temp_folder.h ...).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VXQ_FUZZ_TARGETS "${name}|${F_CORPUS}")
endfunction()

# vxq_bench(name SOURCES ... LIBS ...): one Google Benchmark executable.
function(vxq_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  # Benchmarks share bench/common and, for the inputs they build like the tests do
  # (payloads), tests/common.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
endfunction()
