# Flow tests of the desktop program: the real main window and simulation window, driven with
# key clicks on Qt's offscreen platform.
add_executable(corvane_app_tests app/main_window_flows_test.cpp)
target_link_libraries(corvane_app_tests PRIVATE corvane_app_lib Qt6::Test)
target_compile_definitions(corvane_app_tests PRIVATE
    CORVANE_INSTSET_PATH="${CMAKE_SOURCE_DIR}/data/InstSet.Dat")
add_test(NAME app_flows COMMAND corvane_app_tests)
set_tests_properties(app_flows PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
