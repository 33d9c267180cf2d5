# Tests of the desktop program: the real main window and its windows, driven with key clicks
# on Qt's offscreen platform, one test executable each.
foreach(test accessible_names commands debugger editor_view files layout_settings main_window_flows
        printing shutdown_runaway splash_about)
    set(name ${test}_test)
    add_executable(app_${name} ${CMAKE_CURRENT_LIST_DIR}/app/${name}.cpp)
    target_link_libraries(app_${name} PRIVATE corvane_app_lib Qt6::Test)
    target_compile_definitions(app_${name} PRIVATE
        CORVANE_INSTSET_PATH="${CMAKE_SOURCE_DIR}/data/InstSet.Dat"
        CORVANE_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
    add_test(NAME app_${name} COMMAND app_${name})
    set_tests_properties(app_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endforeach()
