# The main tower module's scenario editor pages, through the host's editor.
include_guard(GLOBAL)
zelmar_add_test(controls_editor_pages ${CMAKE_CURRENT_LIST_DIR}/editor_PagesTest.cpp
  LIBS orbiter ${CMAKE_DL_LIBS})
add_dependencies(controls_editor_pages ZelmarGRVKtower ZelmarGRVKtower2 zelmar_data)
