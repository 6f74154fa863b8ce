# Read by cpack for each package it makes: the Debian packages install under /usr, while the
# source package keeps the tree as it is.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
