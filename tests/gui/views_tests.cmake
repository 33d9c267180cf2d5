# Tests of the view widgets, driven as the user drives them, on Qt's offscreen platform.
foreach(name editor_text code_editor_margin register_panel memory_grid memory_dialogs find_dialog palette_colours syntax_colours)
    add_executable(views_${name}_test ${CMAKE_CURRENT_LIST_DIR}/views/${name}_test.cpp)
    target_link_libraries(views_${name}_test PRIVATE corvane_views Qt6::Test)
    add_test(NAME views_${name} COMMAND views_${name}_test)
    set_tests_properties(views_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
