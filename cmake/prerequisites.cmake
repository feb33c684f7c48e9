# What the build needs before any language is enabled, checked so that a
# missing tool is named with the Debian package that brings it: left to
# project(), a missing build tool or compiler shows only as an error about
# CMAKE_CXX_COMPILER.  Included before project(), so only PATH is searched.
set(dicionario_falta "")
if(NOT CMAKE_MAKE_PROGRAM)
  if(CMAKE_GENERATOR MATCHES "^Ninja")
    find_program(DICIONARIO_BUILD_TOOL NAMES ninja-build ninja samu)
    set(dicionario_ferramenta "ninja (package ninja-build), which the generator ${CMAKE_GENERATOR} runs")
  elseif(CMAKE_GENERATOR STREQUAL "Unix Makefiles")
    find_program(DICIONARIO_BUILD_TOOL NAMES gmake make)
    set(dicionario_ferramenta "make (package make), which the generator ${CMAKE_GENERATOR} runs")
  endif()
  if(dicionario_ferramenta AND NOT DICIONARIO_BUILD_TOOL)
    list(APPEND dicionario_falta "${dicionario_ferramenta}")
  endif()
endif()
if(NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
  find_program(DICIONARIO_CXX NAMES c++ g++ clang++)
  if(NOT DICIONARIO_CXX)
    list(APPEND dicionario_falta "a C++20 compiler (package g++)")
  endif()
endif()
if(dicionario_falta)
  list(JOIN dicionario_falta "\n  " dicionario_falta)
  message(FATAL_ERROR
    "Not found on PATH:\n  ${dicionario_falta}\n"
    "On Debian or Ubuntu, the README's line installs everything the build and the tests need:\n"
    "  sudo apt-get install cmake make ninja-build g++ libgtest-dev python3\n"
    "then remove the build folder (build/<preset>) and configure again.")
endif()
