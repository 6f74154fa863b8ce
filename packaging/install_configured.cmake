# Runs at install time: writes TEMPLATE with the install's own prefix into the build tree (as
# STAGED), then installs it into DESTINATION under the prefix (gzipped with GZIP, as Debian wants
# manual pages and changelogs), so the paths the file names hold for any --prefix and DESTDIR.
# A template names the folders as @SKERROW_INSTALL_GAMESDIR_FULL@, @SKERROW_INSTALL_LIBDIR_FULL@,
# @SKERROW_INSTALL_DATADIR_FULL@ and @SKERROW_INSTALL_SAMPLESDIR_FULL@: made absolute against the
# install's prefix; and the launcher as a desktop entry's Exec starts it,
# @SKERROW_DESKTOP_LAUNCHER@.

# path as one quoted argument of a desktop entry's Exec key: in double quotes with ", `, $ and \
# escaped by a backslash, every backslash then doubled again by the key file's own escaping, and
# % (a field code's mark) doubled.
function(skerrow_desktop_exec_argument out path)
    string(REPLACE "\\" "\\\\\\\\" quoted "${path}")
    foreach(special "\"" "`" "$")
        string(REPLACE "${special}" "\\\\${special}" quoted "${quoted}")
    endforeach()
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

function(skerrow_install_configured template staged destination gzip)
    foreach(var SKERROW_INSTALL_GAMESDIR SKERROW_INSTALL_LIBDIR SKERROW_INSTALL_DATADIR
            SKERROW_INSTALL_SAMPLESDIR)
        cmake_path(ABSOLUTE_PATH ${var} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
            OUTPUT_VARIABLE ${var}_FULL)
    endforeach()
    skerrow_desktop_exec_argument(SKERROW_DESKTOP_LAUNCHER
        "${SKERROW_INSTALL_GAMESDIR_FULL}/skerrow")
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
