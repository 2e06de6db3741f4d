# Profiles, threads, time, modules, hooks, desktop lockup.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hook_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lockup.cpp
)
# Module loading and threads come from the C library.
find_package(Threads REQUIRED)
target_link_libraries(platform PUBLIC ${CMAKE_DL_LIBS} Threads::Threads rt)
