# Test registration shared by every test folder.
#
# skerrow_gtest(NAME <name> SOURCES <files...> LIBS <targets...> [DISPLAY] [LABELS <labels...>])
#   Builds a GoogleTest binary and registers it with CTest as one test. DISPLAY runs it under a
#   private Xvfb server (tests/support/with-display), for tests that need a GL context or a window.

set(SKERROW_WITH_DISPLAY ${CMAKE_SOURCE_DIR}/tests/support/with-display)

function(skerrow_gtest)
    cmake_parse_arguments(T "DISPLAY" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    if(T_DISPLAY)
        add_test(NAME ${T_NAME} COMMAND ${SKERROW_WITH_DISPLAY} $<TARGET_FILE:${T_NAME}>)
        set(labels display ${T_LABELS})
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set(labels unit ${T_LABELS})
    endif()
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}"
        ENVIRONMENT "LP_NUM_THREADS=1;SKERROW_GAME_DIR=${SKERROW_GAME_DIR};SKERROW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# skerrow_script_test(NAME <name> SCRIPT <file> [ARGS <args...>] [TIMEOUT <s>])
#   Registers an end-to-end shell script; it runs under its own Xvfb server and gets the game folder.
function(skerrow_script_test)
    cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT" "ARGS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${SKERROW_WITH_DISPLAY} bash ${T_SCRIPT} ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "e2e;display" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "LP_NUM_THREADS=1;SKERROW_GAME_DIR=${SKERROW_GAME_DIR};SKERROW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# The hidden GL window and feedback capture shared by the GL tests.
add_library(skerrow_test_gl STATIC ${CMAKE_SOURCE_DIR}/tests/support/gl_context.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/x_window.cpp)
target_link_libraries(skerrow_test_gl PUBLIC GTest::gtest glfw OpenGL::GL)

# Measures the gain of a recording of the game's music against the module itself.
add_executable(music_gain ${CMAKE_SOURCE_DIR}/tests/support/music_gain.cpp)
target_link_libraries(music_gain PRIVATE PkgConfig::OPENMPT)

# Test bodies run in a child process under a memory limit and a deadline.
add_library(skerrow_test_child STATIC ${CMAKE_SOURCE_DIR}/tests/support/child.cpp)
