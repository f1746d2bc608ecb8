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
# In a build folder, which has no share/doc, README.md beside the program is a link to the
# source's, for the About box to name.
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/README.md SYMBOLIC)
target_compile_definitions(loom_platform PRIVATE LOOM_DESKTOP_ID="${LOOM_APP_ID}")
target_compile_definitions(loom_weaving PRIVATE LOOM_VERSION="${PROJECT_VERSION}"
                           LOOM_README_FROM_PROGRAM="${LOOM_README_FROM_PROGRAM}")

# The tests start the built program for its options.
add_dependencies(loomwright_tests loomwright)
target_compile_definitions(loomwright_tests PRIVATE LOOM_VERSION="${PROJECT_VERSION}" LOOM_DESKTOP_ID="${LOOM_APP_ID}")

# Files whose text names the ID or the version.
set(LOOM_DATA_DIR ${CMAKE_SOURCE_DIR}/data)
set(LOOM_GENERATED_DIR ${CMAKE_BINARY_DIR}/data)
# The release's date, from the top entry of the changelog (data/changelog, which names the
# release's version), for the manual page and the AppStream file: two builds of one commit
# make the same files. A build that sets SOURCE_DATE_EPOCH (a distribution's) takes its date.
file(STRINGS ${LOOM_DATA_DIR}/changelog LOOM_CHANGELOG_LINES)
list(GET LOOM_CHANGELOG_LINES 0 LOOM_CHANGELOG_TOP)
string(REGEX MATCH "^loomwright \\(([^)]*)\\)" _ "${LOOM_CHANGELOG_TOP}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "data/changelog's top entry is for ${CMAKE_MATCH_1}, not ${PROJECT_VERSION}")
endif()
foreach(line ${LOOM_CHANGELOG_LINES})
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_3})
    break()
  endif()
endforeach()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${month}" month)
if(month LESS 0)
  message(FATAL_ERROR "data/changelog's top entry has no date")
endif()
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(LOOM_RELEASE_DATE ${year}-${month}-${day})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP LOOM_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
configure_file(${LOOM_DATA_DIR}/loomwright.desktop.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.desktop @ONLY)
configure_file(${LOOM_DATA_DIR}/loomwright.mime.xml.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.xml @ONLY)
configure_file(${LOOM_DATA_DIR}/loomwright.metainfo.xml.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${LOOM_DATA_DIR}/loomwright.1.in ${LOOM_GENERATED_DIR}/loomwright.1 @ONLY)

install(TARGETS loomwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' names and versions, which
# strip keeps.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/loomwright\")
endif()")
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${LOOM_DATA_DIR}/loomwright.thumbnailer.in ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.thumbnailer
               @ONLY)

# The manual page and the changelog installed gzipped, as Debian's policy asks: at the
# highest level, with no name or time in the header, so every build makes the same bytes.
find_program(LOOM_GZIP gzip REQUIRED)
set(LOOM_GZIPPED)
foreach(pair "${LOOM_GENERATED_DIR}/loomwright.1:loomwright.1.gz" "${LOOM_DATA_DIR}/changelog:changelog.gz")
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 plain)
  list(GET parts 1 gzipped)
  add_custom_command(OUTPUT ${LOOM_GENERATED_DIR}/${gzipped}
                     COMMAND ${LOOM_GZIP} -9 -n -c ${plain} > ${LOOM_GENERATED_DIR}/${gzipped}
                     DEPENDS ${plain} VERBATIM)
  list(APPEND LOOM_GZIPPED ${LOOM_GENERATED_DIR}/${gzipped})
endforeach()
add_custom_target(loomwright_gzipped ALL DEPENDS ${LOOM_GZIPPED})

install(FILES ${LOOM_GENERATED_DIR}/loomwright.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${LOOM_DATA_DIR}/copyright ${LOOM_GENERATED_DIR}/changelog.gz
        DESTINATION ${LOOM_INSTALL_DOCDIR})
# The file managers of GNOME, Cinnamon and MATE make their thumbnails of both types with it.
install(FILES ${LOOM_GENERATED_DIR}/${LOOM_APP_ID}.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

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
# Printing loads libcups when it is first used; the program runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2")
set(CPACK_PACKAGE_DESCRIPTION
    "Loomwright lets a hand weaver design a weaving draft for a loom of 8 shafts and
8 pedals, 36 warp threads wide and 20 weft rows high, with the mouse: the
threading, the tie-up, the pedalling and ten colour swatches. It shows at once
the cloth the draft weaves, also from the reverse side, keeps any number of
drafts open in one window, saves them as small .LMW text files and prints them.
It opens and writes WIF files, exports drafts as PNG pictures and PDF pages,
converts them from the command line and makes their thumbnails for the file
manager.")
include(CPack)
