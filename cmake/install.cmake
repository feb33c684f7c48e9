# Installation and packaging.
#
# The program and its word-list loader go where programs go and their
# manual pages into man1, all under whatever prefix is given, relative ones
# included.  The pages are installed gzipped (gzip -9n, as Debian packages
# carry their pages), so a package built from this tree needs no further
# touch.
include(GNUInstallDirs)

# First of all, the folders that this install is about to create are noted
# (install_folders.txt beside the manifest), for the uninstall target; an
# install of one component, as the package's, notes nothing.
set(dicionario_destinos ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  if(NOT CMAKE_INSTALL_COMPONENT)
    set(PREFIXO \"\${CMAKE_INSTALL_PREFIX}\")
    set(DESTINOS \"${dicionario_destinos}\")
    set(REGISTRO \"${PROJECT_BINARY_DIR}/install_folders.txt\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/pastas.cmake\")
  endif()")

install(TARGETS dicionario dicionario-carrega RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(GZIP_PROGRAM gzip)
# -n leaves the name and time stamp out, so every build of the same file
# gives the same bytes.
function(dicionario_gzip fonte saida)
  add_custom_command(OUTPUT ${saida}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${GZIP_PROGRAM} -9n -c ${fonte} > ${saida}
    DEPENDS ${fonte}
    VERBATIM)
endfunction()

foreach(pagina IN ITEMS dicionario dicionario-carrega)
  set(fonte ${PROJECT_SOURCE_DIR}/doc/${pagina}.1)
  if(GZIP_PROGRAM)
    dicionario_gzip(${fonte} ${PROJECT_BINARY_DIR}/doc/${pagina}.1.gz)
    list(APPEND dicionario_gz ${PROJECT_BINARY_DIR}/doc/${pagina}.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/doc/${pagina}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${fonte} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# cmake --build BUILD --target uninstall removes what the last cmake
# --install from BUILD put in place, by the manifest that it left there.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          -DPASTAS=${PROJECT_BINARY_DIR}/install_folders.txt -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

# The Debian package: cpack -G DEB in a build folder.
set(CPACK_PACKAGE_NAME dicionario)
set(CPACK_PACKAGE_VENDOR "The dicionario developers")
set(CPACK_PACKAGE_CONTACT "The dicionario developers <maintainers@dicionario.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "interactive console dictionary of key and information words")
set(CPACK_PACKAGE_DESCRIPTION
  "dicionario keeps an in-memory map from key words to information words and
lets you work on it through a numbered menu in Portuguese: insert, remove,
look up, replace, and list the entries in key order.  It reads standard input,
typed at a terminal or piped from a script, and writes standard output, in
single-byte ISO-8859-1 text; under luit it can be used from a UTF-8 terminal.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# luit comes alone or, on Debian 12, inside x11-utils, and the two exclude
# each other there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "luit | x11-utils")
# The package takes the default component and the Debian files, and leaves
# out the licence component, whose text its copyright file holds.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The licence goes with every installation.  A Debian package carries it
# instead inside its copyright file, in the archive's machine-readable
# format, beside its own changelog: those two are installed only when the
# package is made (component debian).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
# The copyright file takes its notice and text from LICENSE, as the
# format wants them: every line indented, blank ones as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE dicionario_licenca)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${dicionario_licenca}")
set(dicionario_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" dicionario_licenca "${dicionario_licenca}")
string(STRIP "${dicionario_licenca}" dicionario_licenca)
string(REPLACE "\n\n" "\n.\n" dicionario_licenca "${dicionario_licenca}")
string(REPLACE "\n" "\n " dicionario_licenca " ${dicionario_licenca}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
if(GZIP_PROGRAM)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in
    ${PROJECT_BINARY_DIR}/doc/changelog.Debian @ONLY)
  dicionario_gzip(${PROJECT_BINARY_DIR}/doc/changelog.Debian
    ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz)
  list(APPEND dicionario_gz ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
if(dicionario_gz)
  add_custom_target(dicionario_docs ALL DEPENDS ${dicionario_gz})
endif()

include(CPack)
