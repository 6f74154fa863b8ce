# The browser build, configured with emcmake from `make web`:
#   SKERROW_WEB_LIBS       where tools/web/build-libs installed libopenmpt and SDL2 (what it
#                          prints)
#   SKERROW_MEDIA_DIR      a desktop build's game folder, whose media files (made by its
#                          mkmedia) the page packs into skerrow.data
#   SKERROW_DESKTOP_BUILD  that desktop build, whose mkmedia draws the page's icons (and whose
#                          desktop_layouts the page's tests compare with)
# It builds the game's own modules, with platform/'s web layers, into skerrow.js, skerrow.wasm
# and skerrow.data in the build folder, and the page around them: index.html, the service worker
# sw.js, manifest.webmanifest and its icons, with gzip and brotli copies beside them.

if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(SKERROW_WEB_LIBS "" CACHE PATH "The prefix tools/web/build-libs installed into")
set(SKERROW_MEDIA_DIR "" CACHE PATH "A desktop build's game folder with the media files")
set(SKERROW_DESKTOP_BUILD "" CACHE PATH "The desktop build whose mkmedia draws the page's icons")
set(SKERROW_MKMEDIA ${SKERROW_DESKTOP_BUILD}/tools/mkmedia/mkmedia)
if(NOT EXISTS ${SKERROW_MKMEDIA})
    message(FATAL_ERROR "SKERROW_DESKTOP_BUILD (${SKERROW_DESKTOP_BUILD}) holds no "
        "tools/mkmedia/mkmedia: build the desktop's mkmedia first (make web does)")
endif()
# The page's finishing step runs on node and compresses with gzip and brotli.
find_program(SKERROW_NODE NAMES node nodejs REQUIRED)
find_program(SKERROW_GZIP gzip REQUIRED)
find_program(SKERROW_BROTLI brotli REQUIRED)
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
# the media files into skerrow.data, and finishes the page around them (platform/web/
# build_page.mjs): index.html, sw.js and manifest.webmanifest, the icons, and the compressed
# copies.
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
        -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
        "SHELL:-sEXPORTED_FUNCTIONS=_main,_web_page_start,_web_page_hidden,_web_page_take_best,_web_page_skip_unseen,_malloc,_free"
        # SDL's audio resumes the page's sound at the first click or key; the page's script
        # calls into the game. (A file, as a "$" would not survive the generated build files.)
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/library_funcs.json
        "SHELL:--pre-js ${page}/page.js" ${preload})

    set(icons "")
    foreach(size 192 512)
        set(icon ${PROJECT_BINARY_DIR}/icon-${size}.png)
        add_custom_command(OUTPUT ${icon}
            COMMAND ${SKERROW_MKMEDIA} --icon ${size} ${icon}
            DEPENDS ${SKERROW_MKMEDIA}
            COMMENT "Drawing the page's ${size} x ${size} icon"
            VERBATIM)
        list(APPEND icons ${icon})
    endforeach()
    set(finished "")
    foreach(file index.html sw.js manifest.webmanifest skerrow.js skerrow.wasm skerrow.data)
        list(APPEND finished ${PROJECT_BINARY_DIR}/${file}.gz ${PROJECT_BINARY_DIR}/${file}.br)
    endforeach()
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/index.html ${PROJECT_BINARY_DIR}/sw.js
            ${PROJECT_BINARY_DIR}/manifest.webmanifest ${finished}
        COMMAND ${SKERROW_NODE} ${page}/build_page.mjs ${page} ${PROJECT_BINARY_DIR}
            ${SKERROW_GZIP} ${SKERROW_BROTLI}
        DEPENDS ${target} ${icons} ${page}/build_page.mjs ${page}/page_files.mjs
            ${page}/index.html ${page}/sw.js ${page}/manifest.webmanifest
        COMMENT "Finishing the page: index.html, the service worker, the compressed copies"
        VERBATIM)
    add_custom_target(${target}_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html ${icons})
endfunction()

add_subdirectory(shell)

if(BUILD_TESTING)
    enable_testing()
    add_subdirectory(tests/web)
endif()
