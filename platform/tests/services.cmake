# Tests of profiles, threads, time, modules, hooks, desktop lockup.

# A loadable module for the module tests. It lives in a folder of its own,
# which the tests reach only through the library search path.
add_library(svcprobe SHARED ${CMAKE_CURRENT_LIST_DIR}/probe_module.cpp)
target_link_libraries(svcprobe PRIVATE platform_headers)
set_target_properties(svcprobe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/probe)
set(SVC_PROBE_DIR ${CMAKE_CURRENT_BINARY_DIR}/probe)
# A module that depends on svcprobe and has no table of ordinals itself.
add_library(svcdependent SHARED ${CMAKE_CURRENT_LIST_DIR}/probe_dependent_module.cpp)
target_link_libraries(svcdependent PRIVATE svcprobe)
set_target_properties(svcdependent PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${SVC_PROBE_DIR})

add_executable(profile_test ${CMAKE_CURRENT_LIST_DIR}/profile_test.cpp)
target_link_libraries(profile_test PRIVATE platform testsupport GTest::gtest_main)
gtest_discover_tests(profile_test DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# A process with a library search path of its own, for module loading.
add_executable(module_peer ${CMAKE_CURRENT_LIST_DIR}/module_peer.cpp)
target_link_libraries(module_peer PRIVATE platform)

add_executable(dos_test ${CMAKE_CURRENT_LIST_DIR}/dos_test.cpp)
target_link_libraries(dos_test PRIVATE platform testsupport GTest::gtest_main)
target_compile_definitions(dos_test PRIVATE PROBE_MODULE_DIR="${SVC_PROBE_DIR}"
  MODULE_PEER_PATH="$<TARGET_FILE:module_peer>")
add_dependencies(dos_test svcprobe svcdependent module_peer)
# The empty and "." entries are what the dynamic loader would read as the
# current folder; the tests show that module loading ignores them.
gtest_discover_tests(dos_test DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=:.:${SVC_PROBE_DIR}")

# A hook module and a second process for the hook-chain tests.
add_library(hookprobe SHARED ${CMAKE_CURRENT_LIST_DIR}/probe_hook_module.cpp)
target_include_directories(hookprobe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(hookprobe PRIVATE platform_headers)
set_target_properties(hookprobe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${SVC_PROBE_DIR})
add_executable(hook_peer ${CMAKE_CURRENT_LIST_DIR}/hook_peer.cpp)
target_link_libraries(hook_peer PRIVATE platform)

add_executable(hooks_test ${CMAKE_CURRENT_LIST_DIR}/hooks_test.cpp)
target_link_libraries(hooks_test PRIVATE platform testsupport GTest::gtest_main)
target_compile_definitions(hooks_test PRIVATE PROBE_MODULE_DIR="${SVC_PROBE_DIR}"
  HOOK_PEER_PATH="$<TARGET_FILE:hook_peer>")
add_dependencies(hooks_test hookprobe hook_peer)
gtest_discover_tests(hooks_test DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${SVC_PROBE_DIR}")

# The desktop lockup needs X11: its tests run the layer on the xcb platform
# in an X server of their own with a window manager.
add_executable(lockup_peer ${CMAKE_CURRENT_LIST_DIR}/lockup_peer.cpp)
target_link_libraries(lockup_peer PRIVATE platform)
place_lock_program_beside(lockup_peer)
add_executable(lockup_test ${CMAKE_CURRENT_LIST_DIR}/lockup_test.cpp)
target_link_libraries(lockup_test PRIVATE platform xsession GTest::gtest)
target_compile_definitions(lockup_test PRIVATE LOCKUP_PEER_PATH="$<TARGET_FILE:lockup_peer>")
add_dependencies(lockup_test lockup_peer)
place_lock_program_beside(lockup_test)
gtest_discover_tests(lockup_test DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 240)

# The debug trace, read from a process of its own so that each case starts
# with its own PRAXOLIN_TRACE.
add_executable(trace_peer ${CMAKE_CURRENT_LIST_DIR}/trace_peer.cpp)
target_link_libraries(trace_peer PRIVATE platform)
add_executable(debug_trace_test ${CMAKE_CURRENT_LIST_DIR}/debug_trace_test.cpp)
target_link_libraries(debug_trace_test PRIVATE testsupport GTest::gtest_main)
target_compile_definitions(debug_trace_test PRIVATE TRACE_PEER_PATH="$<TARGET_FILE:trace_peer>")
add_dependencies(debug_trace_test trace_peer)
gtest_discover_tests(debug_trace_test DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

add_executable(unique_fd_test ${CMAKE_CURRENT_LIST_DIR}/unique_fd_test.cpp)
target_link_libraries(unique_fd_test PRIVATE platform_headers GTest::gtest_main)
gtest_discover_tests(unique_fd_test DISCOVERY_MODE PRE_TEST)

# praxolin-lock: its logic alone, then the program in a real X server with a
# window manager, against other clients and a person at the keyboard.
add_executable(lock_logic_test ${CMAKE_CURRENT_LIST_DIR}/lock_logic_test.cpp)
target_link_libraries(lock_logic_test PRIVATE lock_logic GTest::gtest_main)
gtest_discover_tests(lock_logic_test DISCOVERY_MODE PRE_TEST)

add_executable(lock_screen_test ${CMAKE_CURRENT_LIST_DIR}/lock_screen_test.cpp)
target_link_libraries(lock_screen_test PRIVATE desktop_profile xsession GTest::gtest)
target_compile_definitions(lock_screen_test PRIVATE LOCK_PROGRAM_PATH="$<TARGET_FILE:praxolin-lock>")
add_dependencies(lock_screen_test praxolin-lock)
# Each test starts an X server of its own; they type on it, so none shares.
gtest_discover_tests(lock_screen_test DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 240)
