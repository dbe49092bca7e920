# The Debian package of the installed system (scripts/package.sh builds it with cpack):
# everything `cmake --install` puts under the prefix, with the libraries the programs link
# (found by dpkg-shlibdeps) and what they load or draw with at run time: the SQLite driver of
# Qt Sql and the pinned fonts. The desktop's caches (file types, menus, icons) are refreshed by
# the triggers of the packages that own them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bellwork)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "supermarket voucher printing tool and report suite")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The voucher tool writes numbered pick-up vouchers into a database and lays them out\n"
    "through an editable report template, to print them or write them to PDF. The report\n"
    "suite under it comes with its designer, preview and command-line tool (bwreport).")
set(CPACK_PACKAGE_CONTACT "Bellwork developers <bellwork@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, fonts-liberation2, fonts-dejavu-core, fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, libqt6sql6-psql")
set(CPACK_STRIP_FILES ON)
include(CPack)
