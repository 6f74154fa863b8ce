# Runs at install time: writes TEMPLATE with the install's own prefix into the build tree (as
# STAGED), then installs it into DESTINATION under the prefix (gzipped with GZIP, as Debian wants
# manual pages and changelogs), so the paths the file names hold for any --prefix and DESTDIR.
# A template names the folders as @SKERROW_INSTALL_GAMESDIR_FULL@, @SKERROW_INSTALL_LIBDIR_FULL@
# and @SKERROW_INSTALL_DATADIR_FULL@: made absolute against the install's prefix.

function(skerrow_install_configured template staged destination gzip)
    foreach(var SKERROW_INSTALL_GAMESDIR SKERROW_INSTALL_LIBDIR SKERROW_INSTALL_DATADIR)
        cmake_path(ABSOLUTE_PATH ${var} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
            OUTPUT_VARIABLE ${var}_FULL)
    endforeach()
    # A folder of this destination's own: installs from one build folder may run at once.
    string(MD5 tag "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    get_filename_component(name "${staged}" NAME)
    get_filename_component(folder "${staged}" DIRECTORY)
    set(staged "${folder}/${tag}/${name}")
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
    file(REMOVE_RECURSE "${folder}/${tag}")
endfunction()
