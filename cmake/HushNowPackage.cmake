# The Debian package: `cpack -G DEB` in a build folder after building it.
# It holds what the install rules install (the program, its desktop entry,
# icons, manual pages, copyright, changelog and AppStream metadata) and declares the libraries the program links, as dpkg-shlibdeps
# finds them, plus what it loads at run time.
# Packaging runs the install rules only: the checks build what is installed
# (hushnow, hushnow_packaging) themselves rather than every test as well.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME hushnow)
set(CPACK_PACKAGE_VENDOR "HushNow")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classroom noise sign: a tray application that listens to the room")
set(CPACK_PACKAGE_DESCRIPTION [=[
HushNow listens to one microphone and decides, the way the side-chain
detector of an audio compressor does, when the room has become too loud.
Then it puts a sign over the screens until the room has been quiet for a
while. It lives in the system tray, and its window shows the level, the
envelope and the spectrum live for teaching dynamics processing.]=])
set(CPACK_PACKAGE_CONTACT "HushNow maintainers <maintainers@hushnow.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the symbol font the
# views draw with, the sound server, and the chime's sound theme.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, libcanberra-pulse, sound-theme-freedesktop")

include(CPack)
