# Profiles, threads, time, modules, hooks, desktop lockup.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trusted_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hook_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lockup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_profile.cpp
)
# Module loading and threads come from the C library.
find_package(Threads REQUIRED)
target_link_libraries(platform PUBLIC ${CMAKE_DL_LIBS} Threads::Threads rt)
# The lockup password is kept as an Argon2id hash, made and checked by
# libsodium.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(platform PUBLIC PkgConfig::SODIUM)

# Programs that load hook modules (TUVIX, and through the cross-process input
# chain every program on the layer) link platform_host instead of platform:
# the whole layer is linked in and its entry points exported, so a module
# loaded at run time binds to this program's one copy of the layer (its one
# hook chain, module table and queues) instead of carrying its own.
add_library(platform_host INTERFACE)
target_link_libraries(platform_host INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,platform>")
target_link_options(platform_host INTERFACE -Wl,--export-dynamic)
