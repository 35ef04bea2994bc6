# Helpers shared by every folder.
#
# zyl_library(<name> [DEPS ...] [PRIVATE_DEPS ...] [SOURCES ...])
#   One shared library per folder; sources default to the folder's *.cpp, so adding a
#   routine is adding one file.  Includes are rooted at the checkout ("foundation/X.h").
function(zyl_library name)
  cmake_parse_arguments(Z "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(NOT Z_SOURCES)
    file(GLOB Z_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} SHARED ${Z_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS} PRIVATE ${Z_PRIVATE_DEPS})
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
    add_executable(${name} ${Z_SOURCES})
    target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE ZYL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZYL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${Z_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=${platform}"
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
endfunction()

# zyl_sanitized_test(<name> SANITIZE <list> LIB_DIRS <folders> [DEPS ...] [SOURCES ...])
#   Builds the named library folders' sources again with the sanitizers into one test
#   program, so a test target runs checked without instrumenting the whole build.
function(zyl_sanitized_test name)
  cmake_parse_arguments(Z "" "" "SANITIZE;LIB_DIRS;DEPS;SOURCES;LABELS" ${ARGN})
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
  target_compile_definitions(${name} PRIVATE ZYL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZYL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${Z_LABELS};sanitized"
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zyl_bench(<name> [DEPS ...] SOURCES ...)
function(zyl_bench name)
  cmake_parse_arguments(Z "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} benchmark::benchmark Threads::Threads)
  target_compile_options(${name} PRIVATE -O2)
endfunction()
