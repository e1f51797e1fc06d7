# What a Linux desktop expects of an installed application: the launcher entry, the icon in
# the hicolor theme, the software-centre metadata, a manual page, a copyright file and a
# changelog; and the Debian package that carries them with the program folder.
set(VELLORA_DESKTOP_ID com.quenfield.Vellora)
set(VELLORA_HOMEPAGE https://vellora.quenfield.com)
set(VELLORA_RELEASE_DATE 2025-01-15)
set(VELLORA_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
# Every size the hicolor theme is commonly asked for, from the tray's 16 to the software centre's 256.
set(VELLORA_ICON_SIZES 16 22 24 32 48 64 128 256)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

set(VELLORA_GENERATED_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
configure_file(${VELLORA_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.metainfo.xml.in
               ${VELLORA_GENERATED_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.metainfo.xml @ONLY)
configure_file(${VELLORA_DESKTOP_DIR}/changelog.in ${VELLORA_GENERATED_DESKTOP_DIR}/changelog @ONLY)
configure_file(${VELLORA_DESKTOP_DIR}/vellora.1 ${VELLORA_GENERATED_DESKTOP_DIR}/vellora.1 COPYONLY)
# Compressed as Debian wants them: best compression, no name or time stamp inside.
foreach(document IN ITEMS changelog vellora.1)
  add_custom_command(
    OUTPUT ${VELLORA_GENERATED_DESKTOP_DIR}/${document}.gz
    COMMAND ${GZIP} -9nkf ${VELLORA_GENERATED_DESKTOP_DIR}/${document}
    DEPENDS ${VELLORA_GENERATED_DESKTOP_DIR}/${document}
    COMMENT "Compressing ${document}")
endforeach()
add_custom_target(vellora_documents ALL DEPENDS ${VELLORA_GENERATED_DESKTOP_DIR}/changelog.gz
                                                ${VELLORA_GENERATED_DESKTOP_DIR}/vellora.1.gz)

include(GNUInstallDirs)
install(FILES ${VELLORA_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELLORA_GENERATED_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELLORA_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VELLORA_DESKTOP_DIR}/copyright ${VELLORA_GENERATED_DESKTOP_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellora)
install(FILES ${VELLORA_GENERATED_DESKTOP_DIR}/vellora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Renders the icon into the hicolor sizes, installs them and builds them into TARGET's
# resources under ":/icons/<size>x<size>/apps/", where the window and the tray icon take them.
function(vellora_add_icons target)
  set(pngs)
  foreach(size IN LISTS VELLORA_ICON_SIZES)
    set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps)
    set(png ${folder}/${VELLORA_DESKTOP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
              ${VELLORA_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.svg
      DEPENDS ${VELLORA_DESKTOP_DIR}/${VELLORA_DESKTOP_ID}.svg
      COMMENT "Rendering the ${size}x${size} icon")
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} vellora_icons PREFIX /icons BASE ${CMAKE_BINARY_DIR}/icons FILES ${pngs})
endfunction()

# The Debian package, built from the normal build with `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VENDOR Quenfield)
set(CPACK_PACKAGE_CONTACT "Vellora developers <vellora@quenfield.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download online videos and their audio")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Paste or drop a video link into Vellora's small window. It lists the video"
  "and audio variants that can be downloaded, downloads the one you pick with"
  "live progress, joins or converts the pieces and keeps a history of what"
  "you fetched.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELLORA_HOMEPAGE})
# The libraries' packages (Qt 6, libjpeg ...) as the linker sees them, and what the program needs
# beside them: libcurl with its OpenSSL transport (opened on the first transfer, so the linker
# does not see it; 7.85 brought the protocol lists the transfers set), the display plugins, its
# two external tools, the opener of files and addresses, and what updates the managed tools:
# gpgv checks the extractor's signature, libarchive unpacks the JavaScript runtime.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0), libssl3, qt6-qpa-plugins, yt-dlp, ffmpeg, xdg-utils, gpgv, libarchive13")
# The extractor decrypts the cookies of Chromium-family browsers through the desktop's keyring
# with this module, when the user signs in through such a browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-secretstorage")
set(CPACK_STRIP_FILES ON)
include(CPack)
