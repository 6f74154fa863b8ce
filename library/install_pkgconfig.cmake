# Runs at install time (an install(CODE) of library/CMakeLists.txt sets the SKERROW_PC_
# variables): writes skerrow.pc and skerrow-gl.pc for the install's own prefix into the build
# tree, then installs them into LIBDIR/pkgconfig. Under /usr, where nothing is moved and
# pkg-config leaves its own system folders out of the flags, they name their folders as they
# are; so do they when a packager made a folder absolute. Under any other prefix they name it
# from their own folder, ${pcfiledir}, so that the tree may be moved.
cmake_path(NORMAL_PATH CMAKE_INSTALL_PREFIX OUTPUT_VARIABLE prefix)
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
set(libdir "${SKERROW_PC_INSTALL_LIBDIR}")
set(includedir "${SKERROW_PC_INSTALL_INCLUDEDIR}")
if(IS_ABSOLUTE "${libdir}" OR IS_ABSOLUTE "${includedir}")
    cmake_path(ABSOLUTE_PATH libdir BASE_DIRECTORY "${prefix}" NORMALIZE)
    cmake_path(ABSOLUTE_PATH includedir BASE_DIRECTORY "${prefix}" NORMALIZE)
    set(SKERROW_PC_PREFIX "${prefix}")
    set(SKERROW_PC_LIBDIR "${libdir}")
    set(SKERROW_PC_INCLUDEDIR "${includedir}")
elseif(prefix STREQUAL "/usr")
    set(SKERROW_PC_PREFIX "/usr")
    set(SKERROW_PC_LIBDIR "\${prefix}/${libdir}")
    set(SKERROW_PC_INCLUDEDIR "\${prefix}/${includedir}")
else()
    file(RELATIVE_PATH prefix_from_pc "/${libdir}/pkgconfig" "/")
    string(REGEX REPLACE "/$" "" prefix_from_pc "${prefix_from_pc}")
    set(SKERROW_PC_PREFIX "\${pcfiledir}/${prefix_from_pc}")
    set(SKERROW_PC_LIBDIR "\${prefix}/${libdir}")
    set(SKERROW_PC_INCLUDEDIR "\${prefix}/${includedir}")
endif()
cmake_path(ABSOLUTE_PATH libdir BASE_DIRECTORY "${prefix}" NORMALIZE OUTPUT_VARIABLE full_libdir)
# A folder of this destination's own: installs from one build folder may run at once.
string(MD5 tag "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(template IN LISTS SKERROW_PC_TEMPLATES)
    get_filename_component(name "${template}" NAME_WLE)
    configure_file("${template}" "${SKERROW_PC_STAGED}/${tag}/${name}" @ONLY)
    file(INSTALL "${SKERROW_PC_STAGED}/${tag}/${name}" DESTINATION "${full_libdir}/pkgconfig"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE_RECURSE "${SKERROW_PC_STAGED}/${tag}")
