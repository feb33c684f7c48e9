# Removes what the last cmake --install from a build folder put in place,
# by the list of files that the install wrote there (install_manifest.txt),
# wherever the prefix was, and under DESTDIR when it is set, as the install
# was.  Run by the build's uninstall target:
#   cmake -DMANIFEST=FILE -DDOCDIR=share/doc/dicionario -P uninstall.cmake
# Folders are left where other programs share them (bin, man1); the
# documentation folder, which is this program's own, goes once empty.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist "
    "(it is written by cmake --install from this build folder).")
endif()

file(STRINGS "${MANIFEST}" arquivos)
set(pastas "")
set(falhas "")
foreach(arquivo IN LISTS arquivos)
  set(arquivo "$ENV{DESTDIR}${arquivo}")
  # A symbolic link counts as present even when it points nowhere.
  if(EXISTS "${arquivo}" OR IS_SYMLINK "${arquivo}")
    message(STATUS "Removing: ${arquivo}")
    file(REMOVE "${arquivo}")
    if(EXISTS "${arquivo}" OR IS_SYMLINK "${arquivo}")
      list(APPEND falhas "${arquivo}")
    endif()
  else()
    message(STATUS "Already gone: ${arquivo}")
  endif()
  # The documentation folder is the one that ends in DOCDIR (or is it,
  # when DOCDIR is absolute).
  get_filename_component(pasta "${arquivo}" DIRECTORY)
  if(IS_ABSOLUTE "${DOCDIR}")
    set(sufixo "${DOCDIR}")
  else()
    set(sufixo "/${DOCDIR}")
  endif()
  string(LENGTH "${pasta}" tamanho)
  string(LENGTH "${sufixo}" tamanho_sufixo)
  if(tamanho GREATER_EQUAL tamanho_sufixo)
    math(EXPR inicio "${tamanho} - ${tamanho_sufixo}")
    string(SUBSTRING "${pasta}" ${inicio} -1 fim)
    if(fim STREQUAL sufixo)
      list(APPEND pastas "${pasta}")
    endif()
  endif()
endforeach()

list(REMOVE_DUPLICATES pastas)
foreach(pasta IN LISTS pastas)
  file(GLOB resto "${pasta}/*" "${pasta}/.*")
  if(IS_DIRECTORY "${pasta}" AND NOT resto)
    message(STATUS "Removing: ${pasta}")
    file(REMOVE_RECURSE "${pasta}")
  endif()
endforeach()

if(falhas)
  list(JOIN falhas "\n  " falhas)
  message(FATAL_ERROR "Could not remove (run it as the user who installed them: with sudo for a system prefix):\n"
    "  ${falhas}")
endif()
