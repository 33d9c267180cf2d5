# Tests of the desktop program: the real main window and its windows, driven with key clicks
# on Qt's offscreen platform. Every app/*_test.cpp is one test executable.
file(GLOB app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/app/*_test.cpp)
foreach(source ${app_test_sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(app_${name} ${source})
    target_link_libraries(app_${name} PRIVATE corvane_app_lib Qt6::Test)
    target_compile_definitions(app_${name} PRIVATE
        CORVANE_INSTSET_PATH="${CMAKE_SOURCE_DIR}/data/InstSet.Dat"
        CORVANE_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
    add_test(NAME app_${name} COMMAND app_${name})
    set_tests_properties(app_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endforeach()
