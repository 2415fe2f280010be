# Where `cmake --install` puts things, the same under any prefix: the program in bin/, its data
# files in share/demo33/ (the program finds them there from its own folder: ../share/demo33),
# the manual page, menu entry, icon and AppStream metadata where desktops look for them.
include(GNUInstallDirs)
set(DEMO33_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/demo33)
