# Run by CPack on the staged tree before it packs it: the copyright file
# Debian's policy asks for, share/doc/vornik/copyright, in the
# machine-readable format, made from the installed LICENSE: the licence's
# whole text as the format writes it, each line indented by one space and
# an empty line written as " .".
file(GLOB licences "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/${CPACK_PACKAGE_NAME}/LICENSE")
if(NOT licences)
  message(FATAL_ERROR "no LICENSE in the staged tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(licence ${licences})
  # Worked on as one text: the licence holds ";" and "[", which CMake's
  # lists would take apart.
  file(READ ${licence} text)
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}\n")
  # Two passes, since neighbouring empty lines share their line feeds.
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  get_filename_component(folder ${licence} DIRECTORY)
  file(WRITE ${folder}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${CPACK_VORNIK_COPYRIGHT}
License: Apache-2.0
${text}")
endforeach()
