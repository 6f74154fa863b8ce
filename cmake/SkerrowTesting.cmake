# Test registration shared by every test folder.
#
# skerrow_gtest(NAME <name> SOURCES <files...> LIBS <targets...> [DISPLAY] [LABELS <labels...>]
#               [ENVIRONMENT <VAR=value...>] [PROCESSORS <n>])
#   Builds a GoogleTest binary and registers each of its cases with CTest as <name>.<Suite>.<Case>,
#   so a failure names its case. DISPLAY runs every case (and the listing of the cases at build
#   time) under a private Xvfb server (tests/support/with-display), for tests that need a GL
#   context or a window. ENVIRONMENT adds to the environment every case runs in. The binary has
#   that environment compiled in as its defaults and starts its own Xvfb server when it needs
#   one, so it also runs alone, outside CTest, from any folder. PROCESSORS reserves that many of
#   CTest's slots for each case: `make test` runs twice as many tests as processors, so a case
#   whose result depends on having a processor in time (sound mixed at the pace of real time)
#   takes 2.

include(GoogleTest)

set(SKERROW_WITH_DISPLAY ${PROJECT_SOURCE_DIR}/tests/support/with-display)
set(SKERROW_TEST_ENVIRONMENT
    "LP_NUM_THREADS=1;SKERROW_GAME_DIR=${SKERROW_GAME_DIR};SKERROW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

function(skerrow_gtest)
    cmake_parse_arguments(T "DISPLAY" "NAME;PROCESSORS" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    if(NOT T_PROCESSORS)
        set(T_PROCESSORS 1)
    endif()
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest)
    if(T_DISPLAY)
        # GoogleTest's discovery puts this in front of the listing and of every case it adds.
        set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${SKERROW_WITH_DISPLAY})
        set(labels display ${T_LABELS})
    else()
        set(labels unit ${T_LABELS})
    endif()
    # NO_PRETTY_VALUES: a parameter's bytes (pointers among them) would make a case's name
    # change from build to build.
    gtest_discover_tests(${T_NAME} TEST_PREFIX ${T_NAME}. TEST_LIST ${T_NAME}_cases
        DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
    set(environment ${SKERROW_TEST_ENVIRONMENT} ${T_ENVIRONMENT})
    # The same environment as C strings for test_main.cpp, written only when it changes.
    set(defaults "")
    foreach(entry IN LISTS environment)
        string(REPLACE "\\" "\\\\" entry "${entry}")
        string(REPLACE "\"" "\\\"" entry "${entry}")
        string(APPEND defaults "    \"${entry}\",\n")
    endforeach()
    set(defaults_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.inc)
    file(CONFIGURE OUTPUT ${defaults_file} CONTENT "${defaults}" @ONLY)
    target_compile_definitions(${T_NAME} PRIVATE SKERROW_TEST_ENVIRONMENT_FILE="${defaults_file}"
        SKERROW_TEST_DISPLAY=$<BOOL:${T_DISPLAY}>
        SKERROW_TEST_WITH_DISPLAY="${SKERROW_WITH_DISPLAY}"
        SKERROW_TEST_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
    # The cases are known only once the binary is built; their labels and environment (lists,
    # which the discovery's PROPERTIES would split) are set by a script CTest reads after them.
    # The longest case takes well under a minute under the sanitizers: a hang fails its case
    # instead of holding up the suite.
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
    file(WRITE ${properties}
        "if(${T_NAME}_cases)\n"
        "    set_tests_properties(\${${T_NAME}_cases} PROPERTIES LABELS \"${labels}\"\n"
        "        ENVIRONMENT \"${environment}\" PROCESSORS ${T_PROCESSORS} TIMEOUT 300)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# skerrow_script_test(NAME <name> SCRIPT <file> [ARGS <args...>] [TIMEOUT <s>] [PROCESSORS <n>])
#   Registers an end-to-end shell script; it runs under its own Xvfb server and gets the game
#   folder. PROCESSORS as for skerrow_gtest.
function(skerrow_script_test)
    cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT;PROCESSORS" "ARGS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(NOT T_PROCESSORS)
        set(T_PROCESSORS 1)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${SKERROW_WITH_DISPLAY} bash ${T_SCRIPT} ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "e2e;display" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${SKERROW_TEST_ENVIRONMENT}" PROCESSORS ${T_PROCESSORS})
endfunction()

# The hidden GL window and feedback capture shared by the GL tests.
add_library(skerrow_test_gl STATIC ${PROJECT_SOURCE_DIR}/tests/support/gl_context.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/x_window.cpp)
target_link_libraries(skerrow_test_gl PUBLIC GTest::gtest glfw OpenGL::GL)

# Measures the gain of a recording of the game's music against the module itself.
add_executable(music_gain ${PROJECT_SOURCE_DIR}/tests/support/music_gain.cpp)
target_link_libraries(music_gain PRIVATE PkgConfig::OPENMPT)

# Test bodies run in a child process under a memory limit and a deadline.
add_library(skerrow_test_child STATIC ${PROJECT_SOURCE_DIR}/tests/support/child.cpp)

# Programs run with their outputs captured, and their pictures read back.
add_library(skerrow_test_programs STATIC ${PROJECT_SOURCE_DIR}/tests/support/programs.cpp)
target_link_libraries(skerrow_test_programs PUBLIC GTest::gtest PRIVATE PkgConfig::STB)
