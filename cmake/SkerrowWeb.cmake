# The browser build, configured with emcmake from `make web`:
#   SKERROW_WEB_LIBS   where tools/web/build-libs installed libopenmpt and SDL2 (what it prints)
#   SKERROW_MEDIA_DIR  a desktop build's game folder, whose media files (made by its mkmedia)
#                      the page packs into skerrow.data
# It builds the game's own modules, with platform/'s web layers, into index.html, skerrow.js,
# skerrow.wasm and skerrow.data in the build folder.

if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(SKERROW_WEB_LIBS "" CACHE PATH "The prefix tools/web/build-libs installed into")
set(SKERROW_MEDIA_DIR "" CACHE PATH "A desktop build's game folder with the media files")
foreach(library libopenmpt.a libSDL2.a)
    if(NOT EXISTS ${SKERROW_WEB_LIBS}/lib/${library})
        message(FATAL_ERROR "SKERROW_WEB_LIBS (${SKERROW_WEB_LIBS}) holds no lib/${library}: "
            "give the folder tools/web/build-libs prints (make web does)")
    endif()
endforeach()
include(cmake/SkerrowMedia.cmake)
foreach(file IN LISTS SKERROW_MEDIA_FILES)
    if(NOT EXISTS ${SKERROW_MEDIA_DIR}/${file})
        message(FATAL_ERROR "SKERROW_MEDIA_DIR (${SKERROW_MEDIA_DIR}) holds no ${file}: build "
            "the desktop's media target first (make web does)")
    endif()
endforeach()

# Every file of the game sees the GL compatibility layer's names first.
add_compile_options(-include ${PROJECT_SOURCE_DIR}/platform/gl_compat_web.h)

# The targets the modules link, named as the desktop's packages name theirs, so each folder's
# CMakeLists.txt serves both builds.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenGL::GLU INTERFACE IMPORTED)
add_library(glfw INTERFACE IMPORTED)
target_link_options(glfw INTERFACE -sUSE_GLFW=3)
add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 INTERFACE ${SKERROW_WEB_LIBS}/include)
target_link_libraries(SDL2::SDL2 INTERFACE ${SKERROW_WEB_LIBS}/lib/libSDL2.a)
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${SKERROW_WEB_LIBS}/include)
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${SKERROW_WEB_LIBS}/lib/libopenmpt.a)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE /usr/include/stb)

add_subdirectory(math)
add_subdirectory(platform)
add_subdirectory(render)
add_subdirectory(world)

# skerrow_web_page(<target>): links the program as the page's skerrow.js and skerrow.wasm, packs
# the media files into skerrow.data, and puts index.html beside them.
function(skerrow_web_page target)
    set(page ${PROJECT_SOURCE_DIR}/platform/web)
    set(preload "")
    set(packed "")
    foreach(file IN LISTS SKERROW_MEDIA_FILES)
        list(APPEND preload "SHELL:--preload-file ${SKERROW_MEDIA_DIR}/${file}@/${file}")
        list(APPEND packed ${SKERROW_MEDIA_DIR}/${file})
    endforeach()
    set_target_properties(${target} PROPERTIES SUFFIX .js
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
        LINK_DEPENDS "${page}/page.js;${page}/library_funcs.json;${packed}")
    target_link_options(${target} PRIVATE
        -sUSE_GLFW=3 -sLEGACY_GL_EMULATION=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
        -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -lidbfs.js
        "SHELL:-sEXPORTED_FUNCTIONS=_main,_web_page_start,_web_page_hidden"
        # SDL's audio resumes the page's sound at the first click or key; the page's script
        # calls into the game. (A file, as a "$" would not survive the generated build files.)
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/library_funcs.json
        "SHELL:--pre-js ${page}/page.js" ${preload})
    configure_file(${page}/index.html ${PROJECT_BINARY_DIR}/index.html COPYONLY)
endfunction()

add_subdirectory(shell)

if(BUILD_TESTING)
    enable_testing()
    add_subdirectory(tests/web)
endif()
