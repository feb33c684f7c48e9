# Removes what the last cmake --install from a build folder put in place,
# by the list of files that the install wrote there (install_manifest.txt),
# wherever the prefix was, and under DESTDIR when it is set, as the install
# was.  Run by the build's uninstall target:
#   cmake -DMANIFEST=FILE -DPASTAS=FILE -P uninstall.cmake
# The folders go too, once empty, that the install noted in PASTAS as
# created by it (cmake/pastas.cmake); a folder that was there before the
# install stays, empty or not.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist "
    "(it is written by cmake --install from this build folder).")
endif()

file(STRINGS "${MANIFEST}" arquivos)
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
endforeach()

# The deepest first, so that a folder emptied of its folders goes too.
if(EXISTS "${PASTAS}")
  file(STRINGS "${PASTAS}" criadas)
  list(SORT criadas ORDER DESCENDING)
  set(ficam "")
  foreach(pasta IN LISTS criadas)
    set(pasta_aqui "$ENV{DESTDIR}${pasta}")
    file(GLOB resto "${pasta_aqui}/*" "${pasta_aqui}/.*")
    if(IS_DIRECTORY "${pasta_aqui}" AND NOT IS_SYMLINK "${pasta_aqui}" AND NOT resto)
      message(STATUS "Removing: ${pasta_aqui}")
      file(REMOVE_RECURSE "${pasta_aqui}")
    elseif(IS_DIRECTORY "${pasta_aqui}")
      list(APPEND ficam "${pasta}")
    endif()
  endforeach()
  list(JOIN ficam "\n" texto)
  file(WRITE "${PASTAS}" "${texto}\n")
endif()

if(falhas)
  list(JOIN falhas "\n  " falhas)
  message(FATAL_ERROR "Could not remove (run it as the user who installed them: with sudo for a system prefix):\n"
    "  ${falhas}")
endif()
