# vornik_test(NAME SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; each of its test cases becomes a CTest test.
function(vornik_test name)
  if(NOT VORNIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VORNIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORNIK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VORNIK_PEER_SUITES_DIR="${VORNIK_PEER_SUITES}"
    VORNIK_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/tests/mediawiki/samples")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# vornik_fuzzer(NAME SOURCES <files...> LIBS <targets...>)
function(vornik_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# vornik_module(NAME SOURCES <files...> [TESTS <files...>] [LIBS <targets...>]
#               [TEST_LIBS <targets...>])
# The library NAME from the SOURCES, and the test program NAME_test from the
# TESTS (when there are any). Every file is named: a file added to a folder
# joins nothing until its CMakeLists.txt says where it belongs.
function(vornik_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;TESTS;LIBS;TEST_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "vornik_module(${name}): no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_TESTS)
    vornik_test(${name}_test SOURCES ${ARG_TESTS} LIBS ${name} ${ARG_TEST_LIBS})
  endif()
endfunction()

# vornik_setting(NAME DEFAULT TYPE DOC)
# A cache variable whose first value comes from the environment variable of
# the same name when it is set at configure time, else DEFAULT.
function(vornik_setting name default type doc)
  if(DEFINED ENV{${name}})
    set(default $ENV{${name}})
  endif()
  set(${name} ${default} CACHE ${type} "${doc}")
endfunction()
