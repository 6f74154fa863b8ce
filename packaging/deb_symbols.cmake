# Run by cpack once it has staged the packages' files (CPACK_PRE_BUILD_SCRIPTS), for the Debian
# packages only. For each library package: its symbols file, made by dpkg-gensymbols from its
# template in library/ and the staged library, with the stop on any export the template does not
# list or any line the library does not export (-c4); the file goes into the package's control
# (CPACK_SKERROW_SYMBOLS_DIR/PACKAGE/symbols), and into debian/PACKAGE/DEBIAN/ below the staging
# folder of each package whose programs link the library, where dpkg-shlibdeps, which CPack runs
# there, looks for the symbols of a library that no installed package holds. CPack removes that
# debian/ folder once it has the Depends.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
find_program(DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
foreach(template IN LISTS CPACK_SKERROW_SYMBOLS_TEMPLATES)
    get_filename_component(package "${template}" NAME_WE)
    set(staged "${CPACK_TEMPORARY_DIRECTORY}/${package}")
    if(NOT IS_DIRECTORY "${staged}")
        message(FATAL_ERROR "deb_symbols.cmake: no staged files of ${package} in ${staged}")
    endif()
    set(out "${CPACK_SKERROW_SYMBOLS_DIR}/${package}")
    set(SKERROW_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}")
    configure_file("${template}" "${out}/template" @ONLY)
    execute_process(COMMAND ${DPKG_GENSYMBOLS} -p${package} -P${staged}
            -v${CPACK_PACKAGE_VERSION} -I${out}/template -O${out}/symbols -c4
        RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed OR NOT said STREQUAL "")
        message(FATAL_ERROR "dpkg-gensymbols: ${package} does not export what ${template} "
            "lists:\n${said}")
    endif()
    foreach(user IN LISTS CPACK_SKERROW_SYMBOLS_USERS)
        file(COPY "${out}/symbols"
            DESTINATION "${CPACK_TEMPORARY_DIRECTORY}/${user}/debian/${package}/DEBIAN")
    endforeach()
endforeach()
