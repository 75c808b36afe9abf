# SPDX-License-Identifier: GPL-3.0-or-later
# What the build makes for people to read, and installs with each package:
# the user guide (the German handbook docs/handbuch.md as an HTML page with
# its pictures, which the About window opens), the manual pages in English
# and German, and each package's Debian copyright file and changelog.
# Compressed files are made with gzip -n -9, so the packages are
# reproducible.

find_program(KLANO_CMARK cmark-gfm REQUIRED DOC "Markdown to HTML, for the handbook (cmark-gfm)")
find_program(KLANO_GZIP gzip REQUIRED)

set(klano_doc_tool ${CMAKE_CURRENT_LIST_DIR}/DocTool.cmake)
set(klano_doc_out ${CMAKE_CURRENT_BINARY_DIR}/doc)
set(klano_doc_outputs "")

# gzip -n -9 of one file at build time.
function(klano_gzip in out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -D MODE=gzip -D IN=${in} -D OUT=${out} -P ${klano_doc_tool}
    DEPENDS ${in} ${klano_doc_tool} VERBATIM)
  set(klano_doc_outputs ${klano_doc_outputs} ${out} PARENT_SCOPE)
endfunction()

# --- the user guide ----------------------------------------------------------
# The handbook, for the program's users. In the build tree it lies in guide/
# beside the program, installed in the reader's doc folder; the About window
# looks in both places (GuidePaths.h). Its pictures are the screenshots in
# docs/, which it names by their bare file names, so they lie beside it.
set(KLANO_GUIDE_NAME klano-reader.html)
set(klano_guide_source ${CMAKE_SOURCE_DIR}/docs/handbuch.md)
set(klano_guide_build_subdir guide)
set(klano_guide_dir ${CMAKE_INSTALL_DATADIR}/doc/klano-reader)
set(klano_guide_build ${CMAKE_BINARY_DIR}/${klano_guide_build_subdir})
file(GLOB klano_guide_pictures CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/docs
  ${CMAKE_SOURCE_DIR}/docs/*.png)
set(klano_guide_full_dir ${CMAKE_INSTALL_FULL_DATADIR}/doc/klano-reader)
file(RELATIVE_PATH klano_guide_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${klano_guide_full_dir})
configure_file(${CMAKE_SOURCE_DIR}/src/about/GuidePaths.h.in
  ${CMAKE_BINARY_DIR}/generated-about/about/GuidePaths.h @ONLY)
# A folder of its own, so the About window sees no generated header of the
# application above it.
target_include_directories(klano_about PRIVATE ${CMAKE_BINARY_DIR}/generated-about)

add_custom_command(OUTPUT ${klano_guide_build}/${KLANO_GUIDE_NAME}
  COMMAND ${CMAKE_COMMAND} -D MODE=guide -D IN=${klano_guide_source}
    -D OUT=${klano_guide_build}/${KLANO_GUIDE_NAME} -D CMARK=${KLANO_CMARK}
    "-D TITLE=KLANO Reader – Handbuch" -D LANG=de -P ${klano_doc_tool}
  DEPENDS ${klano_guide_source} ${klano_doc_tool} VERBATIM)
set(klano_guide_outputs ${klano_guide_build}/${KLANO_GUIDE_NAME})
foreach(picture ${klano_guide_pictures})
  add_custom_command(OUTPUT ${klano_guide_build}/${picture}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/${picture}
      ${klano_guide_build}/${picture}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${picture} VERBATIM)
  list(APPEND klano_guide_outputs ${klano_guide_build}/${picture})
  install(FILES ${klano_guide_build}/${picture} DESTINATION ${klano_guide_dir} COMPONENT reader)
endforeach()
install(FILES ${klano_guide_build}/${KLANO_GUIDE_NAME} DESTINATION ${klano_guide_dir}
  COMPONENT reader)
# The reader's link finds the page in the build tree as soon as the reader
# is built, whichever target the build was asked for.
add_custom_target(klano_guide DEPENDS ${klano_guide_outputs})
add_dependencies(klano-reader klano_guide)

# --- manual pages ------------------------------------------------------------
# docs/man/<program>.1.in (English) and docs/man/de/<program>.1.in (German),
# with the version and date filled in.
foreach(lang en de)
  if(lang STREQUAL en)
    set(src ${CMAKE_SOURCE_DIR}/docs/man)
    set(dest ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    set(src ${CMAKE_SOURCE_DIR}/docs/man/${lang})
    set(dest ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
  endif()
  foreach(program klano-reader klano-analyse)
    if(program STREQUAL klano-reader)
      set(component reader)
    else()
      set(component analyse)
    endif()
    configure_file(${src}/${program}.1.in ${klano_doc_out}/man/${lang}/${program}.1 @ONLY)
    klano_gzip(${klano_doc_out}/man/${lang}/${program}.1 ${klano_doc_out}/man/${lang}/${program}.1.gz)
    install(FILES ${klano_doc_out}/man/${lang}/${program}.1.gz DESTINATION ${dest}
      COMPONENT ${component})
  endforeach()
endforeach()

# --- copyright and changelog of each package ---------------------------------
# One changelog for the one source; each package's copyright file names what
# it holds.
klano_gzip(${klano_data}/debian/changelog ${klano_doc_out}/changelog.gz)
foreach(component reader analyse orchestra)
  set(package ${KLANO_PACKAGE_${component}})
  install(FILES ${klano_data}/debian/copyright.${component}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} RENAME copyright COMPONENT ${component})
  install(FILES ${klano_doc_out}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

add_custom_target(klano_docs ALL DEPENDS ${klano_doc_outputs})
add_dependencies(klano_docs klano_guide)
