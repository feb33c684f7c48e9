# Installation and packaging.
#
# The program goes where programs go and its manual page into man1, both
# under whatever prefix is given, relative ones included.  The page is
# installed gzipped (gzip -9n, as Debian packages carry their pages), so a
# package built from this tree needs no further touch.
include(GNUInstallDirs)

install(TARGETS dicionario RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(DICIONARIO_MANPAGE ${PROJECT_SOURCE_DIR}/doc/dicionario.1)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  # -n leaves the name and time stamp out, so every build of the same page
  # gives the same bytes.
  set(manpage_gz ${PROJECT_BINARY_DIR}/doc/dicionario.1.gz)
  add_custom_command(OUTPUT ${manpage_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${GZIP_PROGRAM} -9n -c ${DICIONARIO_MANPAGE} > ${manpage_gz}
    DEPENDS ${DICIONARIO_MANPAGE}
    VERBATIM)
  add_custom_target(dicionario_manpage ALL DEPENDS ${manpage_gz})
  install(FILES ${manpage_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${DICIONARIO_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package: cpack -G DEB in a build folder.
set(CPACK_PACKAGE_NAME dicionario)
set(CPACK_PACKAGE_VENDOR "dicionario maintainers")
set(CPACK_PACKAGE_CONTACT "dicionario maintainers <maintainers@dicionario.invalid>")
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
set(CPACK_DEBIAN_PACKAGE_SUGGESTS luit)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
