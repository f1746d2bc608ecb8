# Loomwright as a desktop program: the one application ID, the version and the README's
# place for the code, the install rules (GNUInstallDirs, relative destinations) and the
# Debian package made by `cpack -G DEB`.

# The reverse-domain name of the desktop entry, the AppStream file, the MIME file and
# the icons; the program gives it to Qt as its desktop file name.
set(LOOM_APP_ID org.loomwright.Loomwright)

include(GNUInstallDirs)
# The package's name, not GNUInstallDirs' DOCDIR (the project's name, Loomwright).
set(LOOM_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/loomwright)

# The About box finds README.md from the program's own place, so any prefix works.
file(RELATIVE_PATH LOOM_README_FROM_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${LOOM_INSTALL_DOCDIR}/README.md")
target_compile_definitions(loom_platform PRIVATE LOOM_DESKTOP_ID="${LOOM_APP_ID}")
target_compile_definitions(loom_weaving PRIVATE LOOM_VERSION="${PROJECT_VERSION}"
                           LOOM_README_FROM_PROGRAM="${LOOM_README_FROM_PROGRAM}")

# The tests start the built program for its options.
add_dependencies(loomwright_tests loomwright)
target_compile_definitions(loomwright_tests PRIVATE LOOM_VERSION="${PROJECT_VERSION}" LOOM_DESKTOP_ID="${LOOM_APP_ID}")

# Files whose text names the ID or the version.
set(LOOM_DATA_DIR ${CMAKE_SOURCE_DIR}/data)
set(LOOM_GENERATED_DIR ${CMAKE_BINARY_DIR}/data)
string(TIMESTAMP LOOM_MAN_DATE "%Y-%m-%d" UTC)
configure_file(${LOOM_DATA_DIR}/loomwright.desktop.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.desktop @ONLY)
configure_file(${LOOM_DATA_DIR}/loomwright.mime.xml.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.xml @ONLY)
configure_file(${LOOM_DATA_DIR}/loomwright.metainfo.xml.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${LOOM_DATA_DIR}/loomwright.1.in ${LOOM_GENERATED_DIR}/loomwright.1 @ONLY)

install(TARGETS loomwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LOOM_GENERATED_DIR}/loomwright.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${LOOM_INSTALL_DOCDIR})

# Icons: the program's twill and one for each file type, drawn as SVG (data/icons/*.svg)
# with PNGs rendered from them by tools/render-icons.sh and kept beside them.
set(LOOM_ICON_SIZES 16 32 48 64 128 256)
set(LOOM_ICONS "apps:${LOOM_APP_ID}:loomwright" "mimetypes:${LOOM_APP_ID}-draft:draft"
    "mimetypes:${LOOM_APP_ID}-wif:wif")
foreach(icon ${LOOM_ICONS})
  string(REPLACE ":" ";" parts ${icon})
  list(GET parts 0 context)
  list(GET parts 1 installed)
  list(GET parts 2 source)
  install(FILES ${LOOM_DATA_DIR}/icons/${source}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${context} RENAME ${installed}.svg)
  foreach(size ${LOOM_ICON_SIZES})
    install(FILES ${LOOM_DATA_DIR}/icons/${size}/${source}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/${context} RENAME ${installed}.png)
  endforeach()
endforeach()

# The Debian package: loomwright_VERSION_ARCH.deb, its library dependencies found by
# dpkg-shlibdeps. Qt's X11 platform plugin and the labels' font are not linked libraries,
# so they are named by hand.
set(CPACK_PACKAGE_NAME loomwright)
set(CPACK_PACKAGE_VENDOR "Loomwright")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weaving draft designer for a small loom")
set(CPACK_PACKAGE_CONTACT "Loomwright developers <developers@loomwright.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Loomwright developers <developers@loomwright.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_PACKAGE_DESCRIPTION
    "Loomwright lets a hand weaver design a weaving draft for a loom of 8 shafts and
8 pedals, 36 warp threads wide and 20 weft rows high, with the mouse: the
threading, the tie-up, the pedalling and ten colour swatches. It shows at once
the cloth the draft weaves, also from the reverse side, keeps any number of
drafts open in one window, saves them as small .LMW text files and prints them
on the default printer.")
include(CPack)
