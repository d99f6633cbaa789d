# Install rules, for scripts/install and for packagers (cmake --install <build> --prefix <dir>).
# Component "program": the executable and its resources (found beside it in ../share/tarvik);
# component "desktop": the desktop entry, the MIME types and the icons of the hicolor theme.
include(GNUInstallDirs)
if(TARGET tarvik)
  install(TARGETS tarvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/" DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvik/resources
        COMPONENT program PATTERN desktop EXCLUDE)
set(desktop_files "${CMAKE_SOURCE_DIR}/resources/desktop")
install(FILES "${desktop_files}/tarvik.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES "${desktop_files}/tarvik.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT desktop)
install(FILES "${desktop_files}/tarvik.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
install(FILES "${desktop_files}/tarvik-document.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes COMPONENT desktop)
