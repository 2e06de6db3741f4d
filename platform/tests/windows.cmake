# Tests of windows, queues, dialogs, controls, painting, desktop services.
add_executable(windows_test
  ${CMAKE_CURRENT_LIST_DIR}/window_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_sequence_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cross_thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/painting_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_box_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_services_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_hook_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
)
target_include_directories(windows_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(windows_test PRIVATE platform_internals platform_testing Qt6::Test GTest::gtest_main)
gtest_discover_tests(windows_test DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The list box's item store on its own: no windows, no Qt.
add_executable(list_store_test ${CMAKE_CURRENT_LIST_DIR}/list_store_test.cpp)
target_link_libraries(list_store_test PRIVATE platform platform_internals GTest::gtest_main)
gtest_discover_tests(list_store_test DISCOVERY_MODE PRE_TEST)

# The list box's columns must line up even where "Monospace" names a face
# whose characters do not all advance alike.
add_test(NAME ListBoxTest.ColumnsLineUpWhenMonospaceIsProportional
         COMMAND windows_test --gtest_filter=ListBoxTest.FontNameSizeGivesAFontOfThatSizeWhoseCharactersAllAdvanceAlike)
# Passes only when that one test ran and passed (a filter that matched nothing
# would pass too).
set_tests_properties(ListBoxTest.ColumnsLineUpWhenMonospaceIsProportional PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${CMAKE_CURRENT_LIST_DIR}/fonts/monospace-is-proportional.conf"
  PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
