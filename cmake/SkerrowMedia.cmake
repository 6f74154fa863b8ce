# The game's media files, read from the one list of them (render/media_files.inc), so the
# generator's outputs, the install rules and the tests name the same files as the game.
#   SKERROW_MEDIA_FILES   every file, relative to the game's data folder, in the list's order
#   SKERROW_MEDIA_IMAGES  the images among them (media/*.tga)
#   SKERROW_MEDIA_ICONS   the window's icons among them (icons/*.png)

set(SKERROW_MEDIA_LIST ${PROJECT_SOURCE_DIR}/render/media_files.inc)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${SKERROW_MEDIA_LIST})
file(STRINGS ${SKERROW_MEDIA_LIST} rows REGEX "^MEDIA_(TEXTURE|MUSIC|ICON)\\(")
set(SKERROW_MEDIA_FILES "")
set(SKERROW_MEDIA_IMAGES "")
set(SKERROW_MEDIA_ICONS "")
foreach(row IN LISTS rows)
    if(NOT row MATCHES "\"([^\"]+)\"")
        message(FATAL_ERROR "${SKERROW_MEDIA_LIST}: a row without a file: ${row}")
    endif()
    # Each further MATCHES clears CMAKE_MATCH_1.
    set(file ${CMAKE_MATCH_1})
    list(APPEND SKERROW_MEDIA_FILES ${file})
    if(row MATCHES "^MEDIA_TEXTURE")
        list(APPEND SKERROW_MEDIA_IMAGES ${file})
    elseif(row MATCHES "^MEDIA_ICON")
        list(APPEND SKERROW_MEDIA_ICONS ${file})
    endif()
endforeach()
