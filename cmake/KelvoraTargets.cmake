# kelvora_library(NAME DIRS dir... LIBS lib... [QT])
# One library from every .cpp under the given folders; a new source file needs no CMake edit.
function(kelvora_library name)
  cmake_parse_arguments(ARG "QT" "" "DIRS;LIBS;PCH" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  kelvora_target_options(${name})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_compile_definitions(${name} PUBLIC ${KELVORA_QT_DEFINES})
  endif()
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# kelvora_test_pch(TARGET KIND)
# The first test target of a kind compiles the precompiled header; the others of that kind (same
# Qt modules, same definitions) reuse it, so the build parses GoogleTest and Qt once per kind.
# Kinds: plain (no Qt), qt (Qt Core), gui (the screens), host (the host's tests, with the screens'
# Qt modules), store_sql (widgets without Qt Concurrent) and host_core (Qt Core beside the host).
set(KELVORA_TEST_PCH_plain pch_test.h)
set(KELVORA_TEST_PCH_qt pch_test_core.h)
set(KELVORA_TEST_PCH_gui pch_test_ui.h)
set(KELVORA_TEST_PCH_host pch_test_widgets.h)
set(KELVORA_TEST_PCH_store_sql pch_test_widgets.h)
set(KELVORA_TEST_PCH_host_core pch_test_core.h)
function(kelvora_test_pch target kind)
  set(header ${PROJECT_SOURCE_DIR}/cmake/${KELVORA_TEST_PCH_${kind}})
  get_property(holder GLOBAL PROPERTY KELVORA_PCH_HOLDER_${kind})
  if(holder)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  else()
    target_precompile_headers(${target} PRIVATE ${header})
    set_property(GLOBAL PROPERTY KELVORA_PCH_HOLDER_${kind} ${target})
  endif()
endfunction()

# kelvora_test(NAME DIR dir LIBS lib... [QT|GUI] [PCH_KIND kind] [LABELS label...])
# One test executable from every *_test.cpp in DIR; QT tests get a QApplication main. Tests of
# one PCH_KIND (by default: plain, QT or GUI) share one precompiled header.
function(kelvora_test name)
  cmake_parse_arguments(ARG "QT;GUI" "DIR;PCH_KIND" "LIBS;LABELS;EXTRA" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_QT OR ARG_GUI)
    if(ARG_GUI)
      set(main ${PROJECT_SOURCE_DIR}/tests/support/mains/gui_test_main.cpp)
    else()
      set(main ${PROJECT_SOURCE_DIR}/tests/support/mains/core_app_test_main.cpp)
    endif()
    add_executable(${name} ${sources} ${ARG_EXTRA} ${main})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_compile_definitions(${name} PRIVATE ${KELVORA_QT_DEFINES})
    if(ARG_GUI)
      set(kind gui)
    else()
      set(kind qt)
    endif()
  else()
    add_executable(${name} ${sources} ${ARG_EXTRA} ${PROJECT_SOURCE_DIR}/tests/support/mains/plain_test_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    set(kind plain)
  endif()
  if(ARG_PCH_KIND)
    set(kind ${ARG_PCH_KIND})
  endif()
  kelvora_test_pch(${name} ${kind})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KELVORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KELVORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kelvora_target_options(${name})
  # Test files compiled in batches share their instantiations of the test framework, JSON and Qt
  # templates; this is most of what a 2-core machine spends on the build.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KELVORA_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  set(labels ${ARG_LABELS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" LABELS "${labels}")
endfunction()
