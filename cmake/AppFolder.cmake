# Writes the two tool launchers and the language files into the application folder and
# turns the launchers' MD5 digests into the constants of the start-up component check, so
# the check verifies exactly the files the build ships.
file(MAKE_DIRECTORY ${VELLORA_APP_DIR}/Languages)

function(vellora_write_launcher name content)
  set(staging ${CMAKE_BINARY_DIR}/launchers/${name})
  file(WRITE ${staging} "${content}")
  file(COPY ${staging} DESTINATION ${VELLORA_APP_DIR}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endfunction()

# The extractor's launcher prefers the managed copy in the user's tools folder.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ExtractorLauncher.sh)
file(READ ${PROJECT_SOURCE_DIR}/cmake/ExtractorLauncher.sh VELLORA_EXTRACTOR_LAUNCHER)
vellora_write_launcher(veraved.e32 "${VELLORA_EXTRACTOR_LAUNCHER}")
vellora_write_launcher(zedida.d32 "#!/bin/sh\nexec ffmpeg \"$@\"\n")
file(MD5 ${VELLORA_APP_DIR}/veraved.e32 VELLORA_EXTRACTOR_DIGEST)
file(MD5 ${VELLORA_APP_DIR}/zedida.d32 VELLORA_CONVERTER_DIGEST)

file(GLOB VELLORA_LANGUAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/Languages/*.txt)
foreach(language_file IN LISTS VELLORA_LANGUAGE_FILES)
  configure_file(${language_file} ${VELLORA_APP_DIR}/Languages/ COPYONLY)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildDigests.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildDigests.h @ONLY)

include(GNUInstallDirs)
set(VELLORA_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vellora)
install(PROGRAMS ${VELLORA_APP_DIR}/veraved.e32 ${VELLORA_APP_DIR}/zedida.d32
        DESTINATION ${VELLORA_INSTALL_DIR})
install(FILES ${VELLORA_LANGUAGE_FILES} DESTINATION ${VELLORA_INSTALL_DIR}/Languages)

# The extractor's release-signing key, shipped armored in resources/keys, goes into the
# application folder in the binary keyring form gpgv reads.
set(VELLORA_SIGNING_KEY ${PROJECT_SOURCE_DIR}/resources/keys/yt-dlp-release-signing.asc)
set(VELLORA_SIGNING_KEYRING ${VELLORA_APP_DIR}/yt-dlp-release-signing.gpg)
find_program(VELLORA_GPG gpg REQUIRED)
# gpg's home for the conversion: private, as gpg wants it, and apart from the builder's own keys.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gnupg-dearmor)
file(CHMOD ${CMAKE_BINARY_DIR}/gnupg-dearmor DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
add_custom_command(OUTPUT ${VELLORA_SIGNING_KEYRING}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VELLORA_SIGNING_KEYRING}
  COMMAND ${VELLORA_GPG} --batch --quiet --homedir ${CMAKE_BINARY_DIR}/gnupg-dearmor
          --output ${VELLORA_SIGNING_KEYRING} --dearmor ${VELLORA_SIGNING_KEY}
  DEPENDS ${VELLORA_SIGNING_KEY}
  COMMENT "Converting the release-signing key to a keyring")
add_custom_target(vellora_signing_keyring ALL DEPENDS ${VELLORA_SIGNING_KEYRING})
install(FILES ${VELLORA_SIGNING_KEYRING} DESTINATION ${VELLORA_INSTALL_DIR})
