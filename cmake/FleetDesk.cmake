# Build helpers shared by every folder of the product.
include(GenerateExportHeader)
set(FD_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Build layout mirrors the installed one, so that modules found "beside the
# calling module" at run time are found the same way in the build tree.
set(FD_LIBDIR ${CMAKE_INSTALL_LIBDIR}/fleetdesk)
set(FD_DATADIR ${CMAKE_INSTALL_DATADIR}/fleetdesk)
set(FD_BUILD_LIBDIR ${CMAKE_BINARY_DIR}/lib/fleetdesk)
set(FD_BUILD_BINDIR ${CMAKE_BINARY_DIR}/bin)
set(FD_BUILD_DATADIR ${CMAKE_BINARY_DIR}/share/fleetdesk)
file(MAKE_DIRECTORY ${FD_BUILD_DATADIR})
set(FD_TEST_ENV_DIR ${CMAKE_BINARY_DIR}/testenv)

# Add every immediate child folder of PARENT that has a CMakeLists.txt.
function(fd_add_children parent)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# fd_library(NAME [SHARED|STATIC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library with hidden visibility and an export header <NAME>_export.h
# that defines <NAME>_EXPORT (upper case).  Public headers live in include/.
function(fd_library name)
  cmake_parse_arguments(A "STATIC" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(A_STATIC)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} SHARED ${A_SOURCES})
  endif()
  string(TOUPPER ${name} upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${name}_export.h)
  if(A_STATIC)
    target_compile_definitions(${name} PUBLIC ${upper}_STATIC_DEFINE)
  endif()
  target_include_directories(${name}
    PUBLIC
      $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
      $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/export>)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${FD_BUILD_LIBDIR}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  if(NOT A_STATIC)
    # A library's calls to its own functions stay inside it, as they would
    # between separately linked modules on other systems: two libraries that
    # export the same name (each job-template library has its own log
    # facility) never call into each other.
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
    install(TARGETS ${name} LIBRARY DESTINATION ${FD_LIBDIR})
  endif()
endfunction()

# fd_module(NAME SOURCES ... [LIBS ...]): a plug-in loaded at run time (dlopen),
# placed beside the libraries so that the loaders find it in their own folder.
function(fd_module name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${FD_BUILD_LIBDIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION ${FD_LIBDIR})
endfunction()

# fd_use_allocator(TARGET): the program TARGET allocates through jemalloc
# (see FLEETDESK_JEMALLOC).  Linked even where the program calls none of its
# functions by name: it replaces malloc and free for the whole process.
function(fd_use_allocator target)
  if(FLEETDESK_JEMALLOC)
    target_link_libraries(${target} PRIVATE
      "-Wl,--push-state,--no-as-needed" PkgConfig::JEMALLOC "-Wl,--pop-state")
    target_compile_definitions(${target} PRIVATE FD_JEMALLOC=1)
  endif()
endfunction()

# fd_help_book(BOOK FOLDER): the help book BOOK (fd/help.h) made of the HTML
# pages in FOLDER (index.html the contents, <number>.html a topic), copied
# to <share>/help/BOOK in the build tree and installed there.
function(fd_help_book book folder)
  file(GLOB pages CONFIGURE_DEPENDS ${folder}/*.html)
  foreach(page ${pages})
    get_filename_component(page_name ${page} NAME)
    configure_file(${page} ${FD_BUILD_DATADIR}/help/${book}/${page_name} COPYONLY)
  endforeach()
  install(FILES ${pages} DESTINATION ${FD_DATADIR}/help/${book})
endfunction()

# fd_program(NAME SOURCES ... [LIBS ...]): an installed program.
function(fd_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  fd_use_allocator(${name})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${FD_BUILD_BINDIR}
    BUILD_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/fleetdesk"
    INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/fleetdesk")
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# fd_program_environment(TARGET FOLDER [NAME=VALUE ...]): compiles into the
# test or benchmark program TARGET the environment it runs in, so that it never
# touches the user's folders: the data, config, run and machine-settings
# folders point below FOLDER in the build tree, modules and data are found in
# the build tree.  NAME=VALUE pairs are added or replace a default.
#
# The environment is set by a static initializer compiled into the program
# itself, so it holds however the program is started (CTest, by hand, a
# debugger) and needs no list escaping through test discovery.
function(fd_program_environment target folder)
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "XDG_CONFIG_HOME=${folder}/config"
    "XDG_DATA_HOME=${folder}/data"
    "XDG_RUNTIME_DIR=${folder}/run"
    "FLEETDESK_ETC=${folder}/etc"
    "FLEETDESK_LIBDIR=${FD_BUILD_LIBDIR}"
    "FLEETDESK_SHAREDIR=${FD_BUILD_DATADIR}"
    "TZ=UTC"
    ${ARGN})
  set(pairs "")
  foreach(entry ${env})
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} key)
    math(EXPR vstart "${eq} + 1")
    string(SUBSTRING "${entry}" ${vstart} -1 value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND pairs "    {\"${key}\", \"${value}\"},\n")
  endforeach()
  set(FD_TEST_ENV_PAIRS "${pairs}")
  get_target_property(binary_dir ${target} BINARY_DIR)
  configure_file(${FD_CMAKE_DIR}/test_env.cpp.in ${binary_dir}/${target}_env.cpp @ONLY)
  target_sources(${target} PRIVATE ${binary_dir}/${target}_env.cpp)
endfunction()

# Test programs are compiled with line tables only and -O1 (in the build
# types that optimise): a test's own code is assertions and fixtures, where
# -O2 and full debug information take about 1.7 times the compile time and give
# nothing a failing test needs (a backtrace still has files and lines).  The
# libraries they test keep the build type's flags.
#
# They are compiled as position-independent code (-fPIC after the -fPIE of
# executables): Qt makes the programs that use it do so, and a precompiled
# header serves only sources compiled the same way.
#
# gcc 12 at -O1 takes the concatenation of a std::string with a literal
# (libstdc++'s operator+) for a write out of bounds; test programs build
# paths that way, so those two warnings are off for them under gcc 12.
# Under AddressSanitizer gcc reads std::regex's inner std::function as maybe
# uninitialised (libstdc++'s own code, in every test that uses a regex), so
# that warning is off for test programs of an ASan build.
set(FD_TEST_COMPILE_OPTIONS
  $<$<CONFIG:RelWithDebInfo>:-O1 -g1>
  $<$<CONFIG:Release>:-O1>
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds -Wno-stringop-overflow>
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:${FLEETDESK_ASAN}>>:-Wno-maybe-uninitialized>
  -fPIC)

# The headers almost every test source includes, precompiled once by the
# target fd_test_pch and reused by every test program: GoogleTest and
# GoogleMock are the heaviest part of a test source's parse.
function(fd_test_pch_owner)
  if(TARGET fd_test_pch)
    return()
  endif()
  add_executable(fd_test_pch EXCLUDE_FROM_ALL ${FD_CMAKE_DIR}/test_pch.cpp)
  target_link_libraries(fd_test_pch PRIVATE GTest::gtest GTest::gmock)
  fd_use_allocator(fd_test_pch)
  target_compile_options(fd_test_pch PRIVATE ${FD_TEST_COMPILE_OPTIONS})
  target_precompile_headers(fd_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <functional> <map> <memory> <string> <thread> <vector>)
endfunction()

# fd_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [SERIAL]
#         [SANITIZER_TIMEOUT seconds])
# A GoogleTest executable; each test case becomes one CTest test.  Tests never
# touch the user's folders: the data, config and machine-settings folders point
# into the build tree unless the test sets its own.  Each case has 300 s; in a
# sanitizer build 1200 s, or SANITIZER_TIMEOUT where a test needs more (a
# TIMEOUT of its own, which ctest's --timeout does not change).
function(fd_test name)
  if(NOT FLEETDESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "SERIAL" "SANITIZER_TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  fd_use_allocator(${name})
  target_compile_options(${name} PRIVATE ${FD_TEST_COMPILE_OPTIONS})
  fd_test_pch_owner()
  target_precompile_headers(${name} REUSE_FROM fd_test_pch)
  target_compile_definitions(${name} PRIVATE
    FD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FD_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    FD_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    FD_BUILD_LIBDIR="${FD_BUILD_LIBDIR}"
    FD_BUILD_BINDIR="${FD_BUILD_BINDIR}")
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${FD_BUILD_LIBDIR}")
  fd_program_environment(${name} ${FD_TEST_ENV_DIR}/${name} ${A_ENV})
  # Sanitizer builds run several times slower: their tests get the time the
  # check-asan and check-tsan runs allow, or more where the test says so.
  if(FLEETDESK_ASAN OR FLEETDESK_TSAN)
    if(A_SANITIZER_TIMEOUT)
      set(timeout ${A_SANITIZER_TIMEOUT})
    else()
      set(timeout 1200)
    endif()
  else()
    set(timeout 300)
  endif()
  # The test is told its time-out (fd::test::within_time_out): its long
  # waits end before it with a message of their own, where CTest would kill
  # the test with SIGKILL and say only that it was killed.
  set(props TIMEOUT ${timeout} ENVIRONMENT FD_TEST_TIMEOUT=${timeout})
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(A_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# fd_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark program under bench/,
# in the same kind of generated environment as a test program.
function(fd_bench name)
  if(NOT FLEETDESK_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  # Built by the target benchmarks (`make bench`), not by every build: a
  # benchmark that a test runs is added to the default build by its folder.
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  fd_use_allocator(${name})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${FD_BUILD_LIBDIR}")
  fd_program_environment(${name} ${CMAKE_BINARY_DIR}/benchenv/${name})
endfunction()

# fd_fuzzer(NAME SOURCES ... [LIBS ...] [DICT file]): a libFuzzer target, built
# only with FLEETDESK_FUZZ=ON under clang; `make fuzz` runs each for a bounded
# time, with the dictionary DICT (relative to the source folder) when given.
function(fd_fuzzer name)
  if(NOT FLEETDESK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "DICT" "SOURCES;LIBS" ${ARGN})
  set(dict_option)
  if(A_DICT)
    set(dict_option -dict=${CMAKE_CURRENT_SOURCE_DIR}/${A_DICT})
  endif()
  add_executable(${name} ${A_SOURCES})
  # `make fuzz` builds this target alone: the fuzzers and what they link,
  # none of the tests or programs.
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    BUILD_RPATH "${FD_BUILD_LIBDIR}")
  # The folders of a test program's environment, so that what a fuzzer saves
  # (protected texts make the installation's key in its settings folder)
  # stays in the build tree.
  fd_program_environment(${name} ${CMAKE_CURRENT_BINARY_DIR}/env-${name})
  # New inputs go to a corpus folder in the build tree; the source corpus only seeds it.
  set(work_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  file(MAKE_DIRECTORY ${work_corpus})
  # Each fuzzer gets a temporary folder of its own: several check that a run
  # leaves no file behind in the private temporary folder, which fuzzers run
  # side by side (ctest -j) would otherwise share.
  set(work_tmp ${CMAKE_CURRENT_BINARY_DIR}/tmp-${name})
  file(MAKE_DIRECTORY ${work_tmp})
  add_test(NAME fuzz.${name}
    COMMAND ${name} -max_total_time=60 -rss_limit_mb=2048 ${dict_option} ${work_corpus} ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT TMPDIR=${work_tmp})
endfunction()
