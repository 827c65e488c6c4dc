# The install tree: `cmake --install` into a staging folder of the build (as DESTDIR, prefix
# /usr), then tests of what it holds and of the installed programs.
set(VELUTTO_STAGE_DIR ${CMAKE_BINARY_DIR}/install-test)
add_test(NAME Install.StagesTheInstallTree
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSTAGE=${VELUTTO_STAGE_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/install/stage.cmake)
set_tests_properties(Install.StagesTheInstallTree PROPERTIES FIXTURES_SETUP install_tree)

file(GLOB INSTALL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install/*.cpp)
add_executable(install_tests ${INSTALL_TEST_SOURCES})
target_link_libraries(install_tests PRIVATE velutto_test_support velutto_cli GTest::gtest_main)
if(TARGET velutto)
  set(window_program 1)
else()
  set(window_program 0)
endif()
target_compile_definitions(install_tests PRIVATE
  VELUTTO_VERSION="${PROJECT_VERSION}"
  VELUTTO_APP_ID="${VELUTTO_APP_ID}"
  VELUTTO_STAGE_DIR="${VELUTTO_STAGE_DIR}"
  VELUTTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  VELUTTO_BUILD_DIR="${CMAKE_BINARY_DIR}"
  VELUTTO_WINDOW_PROGRAM=${window_program}
  VELUTTO_SYNTHESIZER=$<BOOL:${FLUIDSYNTH_FOUND}>
  VELUTTO_SANITIZED=$<BOOL:${VELUTTO_SANITIZE}>)
gtest_discover_tests(install_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES FIXTURES_REQUIRED install_tree)
