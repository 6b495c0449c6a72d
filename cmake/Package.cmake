# The Debian package, made by CMake's own packager in a tree configured for
# /usr (so with the games layout of cmake/Layout.cmake):
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build-deb -j"$(nproc)" && (cd build-deb && cpack -G DEB)
#
# It is the ordinary install, stripped, with the manual and the changelog
# compressed as Debian wants them, and depends on what the program links
# (dpkg-shlibdeps) and on the fonts it draws its texts with.
set(CPACK_PACKAGE_NAME murkvale)
set(CPACK_PACKAGE_VENDOR "The Murkvale team")
set(CPACK_PACKAGE_CONTACT "The Murkvale team <hello@murkvale.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Swollen frogs ride swinging carrier creatures about each stage of a
night-time swamp. Walk and jump with the arrow keys and fire upward with the
space bar: strike a carrier's weak spot to wreck it and free its frogs, then
shoot the frogs as they tumble about. Seven stages, a spaceship flight and a
helicopter boss.

Plays with the keyboard, the mouse or a gamepad.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Pango finds these by name (runtime/render/text.cpp); nothing links them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories the install makes on its way, whatever the packager's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Seen by the install script only when cpack runs it (below).
set(CPACK_CUSTOM_INSTALL_VARIABLES MURKVALE_PACKAGE=ON)
# A package of the other layout would put the game in /usr/bin: refuse it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageCheck.cmake.in ${CMAKE_BINARY_DIR}/PackageCheck.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageCheck.cmake)

# As a Debian package has them, and only there: a plain install keeps the
# manual and the changelog readable as they are, and the program as built.
# Beyond CPack's strip, the program loses the compiler's notes, as dh_strip
# does: they are no use to anyone who installs it.
install(CODE "set(_murkvale_gzip \"${CMAKE_INSTALL_MANDIR}/man6/murkvale.6;${CMAKE_INSTALL_DOCDIR}/changelog\")
set(_murkvale_program \"${MURKVALE_BINDIR}/murkvale\")
set(_murkvale_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(MURKVALE_PACKAGE)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    foreach(f IN LISTS _murkvale_gzip)
      execute_process(COMMAND gzip -9nf "${root}/${f}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    execute_process(COMMAND "${_murkvale_strip}" --remove-section=.comment --remove-section=.note
                            "${root}/${_murkvale_program}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])

include(CPack)
