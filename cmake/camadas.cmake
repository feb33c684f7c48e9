# The program's layers, one static library per folder: io, then the tree,
# the map, the console and the word-list loader, each linking only the
# layers below it.  Sources include headers by their path from the
# repository's root ("tree/tree.hpp"), yet a library sees only its own
# folder and, through what it links, the folders of the layers below: its
# include folder in the build tree holds one link, to its own folder, under
# the folder's name.  An include that reaches upward fails to build.

# dicionario_pasta_visivel(TARGET SCOPE FOLDER): FOLDER becomes visible to
# TARGET, and to what links it when SCOPE is PUBLIC or INTERFACE, as
# "<folder's name>/...".
function(dicionario_pasta_visivel alvo escopo pasta)
  get_filename_component(nome ${pasta} NAME)
  set(inclui ${PROJECT_BINARY_DIR}/camadas/${nome})
  file(MAKE_DIRECTORY ${inclui})
  file(CREATE_LINK ${pasta} ${inclui}/${nome} SYMBOLIC)
  target_include_directories(${alvo} ${escopo} ${inclui})
endfunction()

# dicionario_camada(TARGET SOURCE...): the library of the current folder,
# its sources given one a line.
function(dicionario_camada alvo)
  add_library(${alvo} STATIC ${ARGN})
  dicionario_pasta_visivel(${alvo} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
