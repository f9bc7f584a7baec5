# Debian packages through CPack, one per install component (see
# cmake/GlintcraftInstall.cmake): glintcraft (the app and the renderer),
# glintcraft-lv2 and glintcraft-vst3. scripts/package builds and runs it.
#
# dpkg-shlibdeps finds the libraries the binaries link. JUCE opens some more
# itself at run time, which no tool can see: X11 and its extensions for every
# window (the app's and the plug-ins' editors), and JACK for the app's JACK
# backend. The first are dependencies; JACK is only recommended, since the app
# plays through ALSA without it. PipeWire's own libjack comes first among the
# JACK libraries: apt installs the first of them when none is there, and on a
# PipeWire desktop that one puts the app inside the graph (the app finds it
# by itself, outside the library path). A jackd rig has jackd2's already,
# which satisfies the recommendation as it stands: nothing changes there.
set(glintcraft_runtime_x11 "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glintcraft)
set(CPACK_PACKAGE_VENDOR Ostrel)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${GLINTCRAFT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${GLINTCRAFT_INSTALL_COMPONENTS})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLINTCRAFT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack asks dpkg for the architecture, which names the build machine's; a
# cross build names the one it builds for.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()

set(CPACK_DEBIAN_APP_PACKAGE_NAME glintcraft)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "${glintcraft_runtime_x11}")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "pipewire-jack | libjack-jackd2-0 | libjack0")
set(CPACK_COMPONENT_APP_DESCRIPTION
"restores the tone of worn guitar and bass strings
Glintcraft makes old strings sound new again. Four stages put back what
worn strings lose: pick attack (Bite), upper harmonics (Shimmer), treble
(Spark) and sustain (Bloom). One String Age control moves all four at once,
and a wet/dry mix, a Delta monitor, an A/B comparison and a bypass help to
judge the result.
.
This package holds the standalone app, which plays live through ALSA or
JACK, and glintcraft-render, which processes WAV and AIFF files from the
command line. The plug-ins for DAWs are in glintcraft-lv2 and glintcraft-vst3.")

set(CPACK_DEBIAN_LV2_PACKAGE_NAME glintcraft-lv2)
set(CPACK_DEBIAN_LV2_PACKAGE_DEPENDS "${glintcraft_runtime_x11}")
set(CPACK_COMPONENT_LV2_DESCRIPTION
"tone restoration for worn guitar and bass strings (LV2 plug-in)
Glintcraft makes old strings sound new again: it puts back pick attack,
upper harmonics, treble and sustain, with one String Age control for all.
.
This package holds the LV2 plug-in, installed where LV2 hosts such as
Ardour, Carla or Qtractor find it.")

set(CPACK_DEBIAN_VST3_PACKAGE_NAME glintcraft-vst3)
set(CPACK_DEBIAN_VST3_PACKAGE_DEPENDS "${glintcraft_runtime_x11}")
set(CPACK_COMPONENT_VST3_DESCRIPTION
"tone restoration for worn guitar and bass strings (VST3 plug-in)
Glintcraft makes old strings sound new again: it puts back pick attack,
upper harmonics, treble and sustain, with one String Age control for all.
.
This package holds the VST3 plug-in, installed where VST3 hosts such as
Ardour, Bitwig Studio or REAPER find it.")

include(CPack)
