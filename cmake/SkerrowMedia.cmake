# The game's media files, read from the one list of them (render/media_files.inc), so the
# generator's outputs, the install rules and the tests name the same files as the game.
#   SKERROW_MEDIA_FILES   every file, relative to the game's data folder, in the list's order
#   SKERROW_MEDIA_IMAGES  the images among them (media/*.tga)

set(SKERROW_MEDIA_LIST ${PROJECT_SOURCE_DIR}/render/media_files.inc)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${SKERROW_MEDIA_LIST})
file(STRINGS ${SKERROW_MEDIA_LIST} rows REGEX "^MEDIA_(TEXTURE|MUSIC)\\(")
set(SKERROW_MEDIA_FILES "")
set(SKERROW_MEDIA_IMAGES "")
foreach(row IN LISTS rows)
    if(NOT row MATCHES "\"([^\"]+)\"")
        message(FATAL_ERROR "${SKERROW_MEDIA_LIST}: a row without a file: ${row}")
    endif()
    list(APPEND SKERROW_MEDIA_FILES ${CMAKE_MATCH_1})
    if(row MATCHES "^MEDIA_TEXTURE")
        list(APPEND SKERROW_MEDIA_IMAGES ${CMAKE_MATCH_1})
    endif()
endforeach()
