# Runs at install time: writes TEMPLATE with the install's own prefix into the build tree, then
# installs it as DESTINATION/NAME under the prefix (gzipped with GZIP, as Debian wants manual
# pages and changelogs), so the paths the file names hold for any --prefix and DESTDIR.
#   SKERROW_PREFIX_PATH(dir) in a template is dir made absolute against the install's prefix.

function(skerrow_install_configured template staged destination gzip)
    foreach(var SKERROW_INSTALL_GAMESDIR SKERROW_INSTALL_LIBDIR SKERROW_INSTALL_DATADIR)
        cmake_path(ABSOLUTE_PATH ${var} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
            OUTPUT_VARIABLE ${var}_FULL)
    endforeach()
    configure_file("${template}" "${staged}" @ONLY)
    if(gzip)
        execute_process(COMMAND gzip -9nf "${staged}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "gzip ${staged} failed")
        endif()
        set(staged "${staged}.gz")
    endif()
    file(INSTALL "${staged}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
