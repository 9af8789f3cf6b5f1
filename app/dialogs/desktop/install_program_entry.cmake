# Install step: the desktop entry naming the installed program, and the program linked
# into the prefix's bin folder. Runs with the prefix of this installation; the files
# land below DESTDIR when it is set.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(VXQ_PROGRAM "${CMAKE_INSTALL_PREFIX}/${VXQ_PROGRAM_DIR}/VXQVorlex")
set(entry "${root}/${VXQ_APPLICATIONS_DIR}/VXQVorlex.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${VXQ_DESKTOP_ENTRY}" "${entry}" @ONLY)
set(link "${root}/${VXQ_BIN_DIR}/VXQVorlex")
message(STATUS "Installing: ${link}")
file(MAKE_DIRECTORY "${root}/${VXQ_BIN_DIR}")
file(RELATIVE_PATH target "${CMAKE_INSTALL_PREFIX}/${VXQ_BIN_DIR}" "${VXQ_PROGRAM}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
