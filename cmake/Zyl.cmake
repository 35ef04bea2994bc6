# Helpers shared by every folder.
#
# zyl_library(<name> [HOT] [DEPS ...] [PRIVATE_DEPS ...] [SOURCES ...])
#   One shared library per folder; sources default to the folder's *.cpp, so adding a
#   routine is adding one file.  Includes are rooted at the checkout ("foundation/X.h").
#   HOT: a library every tool's run goes through, optimised one level further in the
#   optimised builds (where GCC 12 warns of string and vector copies that overlap or overflow
#   on paths that cannot run).
function(zyl_library name)
  cmake_parse_arguments(Z "HOT" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(NOT Z_SOURCES)
    file(GLOB Z_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} SHARED ${Z_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS} PRIVATE ${Z_PRIVATE_DEPS})
  if(Z_HOT AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3 -Wno-restrict -Wno-stringop-overflow>)
  endif()
endfunction()

# zyl_test(<name> [DEPS ...] [LABELS ...] [SOURCES ...])
#   One GoogleTest program per test folder; sources default to the folder's *.cpp.
function(zyl_test name)
  cmake_parse_arguments(Z "" "" "DEPS;LABELS;SOURCES" ${ARGN})
  if(NOT Z_SOURCES)
    file(GLOB Z_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT Z_LABELS)
    set(Z_LABELS unit)
  endif()
  # Widget tests (labels ui, gl) get a main that creates the QApplication first; gl tests
  # need a real X server (scripts/test runs them under xvfb-run), the rest run offscreen.
  set(platform offscreen)
  if("gl" IN_LIST Z_LABELS)
    set(platform xcb)
  endif()
  if("ui" IN_LIST Z_LABELS OR "gl" IN_LIST Z_LABELS)
    add_executable(${name} ${Z_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${Z_DEPS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock Threads::Threads)
  else()
    # Engine suites: run a second time, whole, under a comma locale with a Qt application
    # object (which takes the locale from the environment), as the control runs them.
    add_executable(${name} ${Z_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/EngineTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gmock Threads::Threads)
    if(TARGET Qt6::Core)
      target_link_libraries(${name} PRIVATE Qt6::Core)
      target_compile_definitions(${name} PRIVATE ZYL_TEST_WITH_QT=1)
      add_test(NAME ${name}.comma_locale COMMAND ${name})
      set_tests_properties(${name}.comma_locale PROPERTIES
        LABELS "${Z_LABELS};locale"
        ENVIRONMENT "LC_ALL=de_DE.UTF-8;ZYL_TEST_QT_APP=1;QT_QPA_PLATFORM=offscreen;ZYL_CHECK_MAIN_THREAD=1")
    endif()
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE ZYL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZYL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${Z_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};ZYL_CHECK_MAIN_THREAD=1"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zyl_ui_library(<name> [DEPS ...] [PRIVATE_DEPS ...] [SOURCES ...])
#   A ui/ folder's library: Qt Widgets, moc on; listed for the screenshot program.
function(zyl_ui_library name)
  cmake_parse_arguments(Z "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(NOT Z_SOURCES)
    file(GLOB Z_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} SHARED ${Z_SOURCES} ${headers})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS} Qt6::Widgets PRIVATE ${Z_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZYL_UI_LIBS ${name})
  # The Qt Widgets headers are parsed once for all ui libraries: an object library without
  # an export macro precompiles them (a header made with a library's export macro is
  # refused by every other library) and each ui library reuses it.
  if(ZYL_PCH)
    if(NOT TARGET zyl_ui_pch)
      add_library(zyl_ui_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/UiPrecompiled.cpp)
      target_link_libraries(zyl_ui_pch PRIVATE Qt6::Widgets)
      target_precompile_headers(zyl_ui_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/UiPrecompiled.h)
    endif()
    target_precompile_headers(${name} REUSE_FROM zyl_ui_pch)
  endif()
endfunction()

# zyl_sanitized_test(<name> SANITIZE <list> LIB_DIRS <folders> [DEPS ...] [SOURCES ...]
#                    [FILTER <gtest filter>])
#   Builds the named library folders' sources again with the sanitizers into one test
#   program, so a test target runs checked without instrumenting the whole build.  The
#   program is built without processor-specific function versions (ZYL_SANITIZED): their
#   load-time resolvers run before the sanitizer's run-time.  FILTER limits the tests run.
function(zyl_sanitized_test name)
  cmake_parse_arguments(Z "" "FILTER" "SANITIZE;LIB_DIRS;DEPS;SOURCES;LABELS" ${ARGN})
  set(libsrc)
  foreach(d ${Z_LIB_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND libsrc ${s})
  endforeach()
  if(NOT Z_LABELS)
    set(Z_LABELS unit)
  endif()
  string(REPLACE ";" "," san "${Z_SANITIZE}")
  add_executable(${name} ${Z_SOURCES} ${libsrc})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -fsanitize=${san} -fno-omit-frame-pointer -O1)
  target_link_options(${name} PRIVATE -fsanitize=${san})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE ZYL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZYL_BINARY_DIR="${CMAKE_BINARY_DIR}"
                             ZYL_SANITIZED=1)
  set(filter)
  if(Z_FILTER)
    set(filter TEST_FILTER "${Z_FILTER}")
  endif()
  gtest_discover_tests(${name} ${filter}
    PROPERTIES LABELS "${Z_LABELS};sanitized"
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ZYL_CHECK_MAIN_THREAD=1"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zyl_bench(<name> [DEPS ...] SOURCES ...)
function(zyl_bench name)
  cmake_parse_arguments(Z "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} benchmark::benchmark Threads::Threads)
  target_compile_options(${name} PRIVATE -O2)
  target_compile_definitions(${name} PRIVATE ZYL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
