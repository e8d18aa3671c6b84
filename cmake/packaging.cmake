# Installs the program like a Linux desktop program (binary, desktop entry, the icons of the
# configuration's icon list that Linux uses) and describes its Debian package.
include(GNUInstallDirs)

string(JSON QEL_APP_ID GET "${QEL_APP_JSON}" identifier)
string(JSON QEL_PACKAGE_DESCRIPTION GET "${QEL_APP_JSON}" package description)
string(JSON QEL_PACKAGE_SHORT_NAME GET "${QEL_APP_JSON}" package shortName)
string(JSON QEL_PACKAGE_AUTHORS GET "${QEL_APP_JSON}" package authors)

install(TARGETS qel-studio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(packaging/studio.qel.qel-studio.desktop.in "${CMAKE_BINARY_DIR}/${QEL_APP_ID}.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/${QEL_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The PNG entries of the icon list, each under its pixel size in the hicolor theme; the .icns
# and .ico entries are for other systems.
string(JSON icon_count LENGTH "${QEL_APP_JSON}" bundle icon)
math(EXPR icon_last "${icon_count} - 1")
foreach(i RANGE ${icon_last})
  string(JSON icon GET "${QEL_APP_JSON}" bundle icon ${i})
  if(NOT icon MATCHES "\\.png$")
    continue()
  endif()
  set(icon_file "${CMAKE_CURRENT_SOURCE_DIR}/${icon}")
  file(READ "${icon_file}" png_header LIMIT 24 HEX)
  string(SUBSTRING "${png_header}" 32 8 width_hex)
  math(EXPR width "0x${width_hex}")
  install(FILES "${icon_file}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${width}x${width}/apps
          RENAME "${QEL_APP_ID}.png")
endforeach()

set(CPACK_PACKAGE_NAME "${QEL_PACKAGE_SHORT_NAME}")
set(CPACK_PACKAGE_VENDOR "${QEL_PACKAGE_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${QEL_PACKAGE_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QEL_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
