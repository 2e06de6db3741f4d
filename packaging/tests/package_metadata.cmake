# Checks what the Debian package says about itself:
#   cmake -DCPACK_CONFIG=build/CPackConfig.cmake -DCOPYRIGHT=packaging/copyright
#         -DLICENSE=LICENSE -P package_metadata.cmake
# - its Depends name the font the list box falls back to, which no shared
#   library of the programs brings in;
# - its copyright file is in Debian's machine-readable format, puts every
#   file under the MIT licence, and carries that licence's text word for
#   word as the LICENSE file at the root has it.
include(${CPACK_CONFIG})
if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS MATCHES "(^|, *)fonts-dejavu-core( |,|$)")
  message(FATAL_ERROR "the package's Depends lack fonts-dejavu-core: '${CPACK_DEBIAN_PACKAGE_DEPENDS}'")
endif()

file(READ ${LICENSE} license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) [0-9]+ The PRAXOLIN authors\n\n(Permission .*)$")
  message(FATAL_ERROR "LICENSE is not the MIT licence of the PRAXOLIN authors:\n${license}")
endif()
string(STRIP "${CMAKE_MATCH_1}" permission)

file(READ ${COPYRIGHT} copyright)
# Paragraphs are separated by empty lines; a field's continuation lines
# start with a blank, and a line of a lone "." stands for an empty line.
string(REGEX MATCH "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n" format "${copyright}")
if(NOT format)
  message(FATAL_ERROR "the copyright file does not start with the machine-readable Format line")
endif()
if(NOT copyright MATCHES "\n\nFiles: \\*\nCopyright: [0-9]+ The PRAXOLIN authors\nLicense: MIT\n")
  message(FATAL_ERROR "the copyright file does not put every file under MIT for the PRAXOLIN authors")
endif()
if(NOT copyright MATCHES "\n\nLicense: MIT\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "the copyright file has no stand-alone paragraph with the MIT licence's text")
endif()
set(text "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" text "${text}")
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" text "${text}")
string(REGEX REPLACE "(^|\n) " "\\1" text "${text}")
string(STRIP "${text}" text)
if(NOT text STREQUAL permission)
  message(FATAL_ERROR "the copyright file's MIT text differs from LICENSE:\n${text}\n---\n${permission}")
endif()
