# Windows, queues, dialogs, controls, painting, desktop services.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/queues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accelerators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_static.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_spin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/painting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/switch_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_desktop_services.cpp
)
