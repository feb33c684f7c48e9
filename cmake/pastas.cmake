# Run by cmake --install before it puts anything in place: notes in REGISTRO
# every folder between the prefix (PREFIXO) and each destination (DESTINOS)
# that does not exist yet, so that uninstall.cmake takes away the folders
# this install created, once they are empty, and no folder that was there
# before.  Folders an earlier install noted stay noted while they exist.
# Paths are noted without DESTDIR, as the install's manifest notes files.

# The path without "." or ".." steps and without a trailing slash.
function(dicionario_pasta saida caminho)
  cmake_path(SET caminho NORMALIZE "${caminho}")
  string(REGEX REPLACE "(.)/+$" "\\1" caminho "${caminho}")
  set(${saida} "${caminho}" PARENT_SCOPE)
endfunction()

# A relative prefix is taken from the folder the install runs in, as the
# install itself takes it.
get_filename_component(prefixo "${PREFIXO}" ABSOLUTE)
dicionario_pasta(prefixo "${prefixo}")
set(criadas "")
if(EXISTS "${REGISTRO}")
  file(STRINGS "${REGISTRO}" anteriores)
  foreach(pasta IN LISTS anteriores)
    if(IS_DIRECTORY "$ENV{DESTDIR}${pasta}")
      list(APPEND criadas "${pasta}")
    endif()
  endforeach()
endif()
foreach(destino IN LISTS DESTINOS)
  if(IS_ABSOLUTE "${destino}")
    # Outside the prefix: only the destination's own folder counts.
    dicionario_pasta(pasta "${destino}")
    set(acima "")
  else()
    dicionario_pasta(pasta "${prefixo}/${destino}")
    set(acima "${prefixo}")
  endif()
  while(NOT pasta STREQUAL acima)
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${pasta}")
      list(APPEND criadas "${pasta}")
    endif()
    get_filename_component(cima "${pasta}" DIRECTORY)
    if(NOT acima OR cima STREQUAL pasta)
      break()
    endif()
    set(pasta "${cima}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES criadas)
list(JOIN criadas "\n" texto)
file(WRITE "${REGISTRO}" "${texto}\n")
