# Where `cmake --install` puts the product, under any prefix (GNUInstallDirs):
#   bin/glintcraft, bin/glintcraft-render        the app and the renderer
#   share/applications, share/metainfo           desktop entry and AppStream data
#   share/icons/hicolor/NxN/apps/glintcraft.png  icons, drawn by the build
#   share/man/man1                               manual pages of both commands
#   lib/lv2/Glintcraft.lv2, lib/vst3/Glintcraft.vst3  the plug-in bundles
#   share/doc/<package>                          copyright and changelog
# Three install components, one per Debian package (cmake/GlintcraftPackaging.cmake):
# app, lv2 and vst3.
include(GNUInstallDirs)

# Plug-in hosts search lib/lv2 and lib/vst3 under /usr and /usr/local, never the
# multiarch library folder that CMAKE_INSTALL_LIBDIR names on Debian.
set(GLINTCRAFT_INSTALL_LV2DIR "lib/lv2" CACHE STRING "Folder for the LV2 bundle, relative to the prefix")
set(GLINTCRAFT_INSTALL_VST3DIR "lib/vst3" CACHE STRING "Folder for the VST3 bundle, relative to the prefix")

set(GLINTCRAFT_PACKAGE_MAINTAINER "Ostrel Packaging <packages@ostrel.example>"
    CACHE STRING "Maintainer of the packages, for their changelog and control files")

set(glintcraft_packaging "${PROJECT_SOURCE_DIR}/packaging")
set(glintcraft_generated "${PROJECT_BINARY_DIR}/packaging")

# Strips the installed ELF files of a component when the install asks for it
# (`cmake --install --strip`, or CPack with CPACK_STRIP_FILES): the app and the
# bundles are installed as files, not targets, so CMake would leave them alone.
# The .comment and .note sections go too, as Debian's own strip step does.
function(glintcraft_strip_on_install component)
    foreach(path IN LISTS ARGN)
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                file(GLOB_RECURSE elf_files \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\")
                foreach(elf IN LISTS elf_files)
                    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                                            --remove-section=.comment --remove-section=.note \"\${elf}\"
                                    COMMAND_ERROR_IS_FATAL ANY)
                endforeach()
            endif()" COMPONENT ${component})
    endforeach()
endfunction()

# What we ship binds every symbol at load time and keeps its relocations
# read-only afterwards, as Debian's own builds do (lintian's hardening checks).
foreach(target IN ITEMS Glintcraft_Standalone glintcraft-render Glintcraft_LV2 Glintcraft_VST3)
    if(TARGET ${target})
        target_link_options(${target} PRIVATE "LINKER:-z,relro" "LINKER:-z,now")
    endif()
endforeach()

# The standalone app: JUCE names it after the product; installed under the command's name.
if(TARGET Glintcraft_Standalone)
    install(PROGRAMS "$<TARGET_FILE:Glintcraft_Standalone>"
            DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME glintcraft COMPONENT app)
    glintcraft_strip_on_install(app "${CMAKE_INSTALL_BINDIR}/glintcraft")
endif()

install(TARGETS glintcraft-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT app)
glintcraft_strip_on_install(app "${CMAKE_INSTALL_BINDIR}/glintcraft-render")

install(FILES "${glintcraft_packaging}/org.ostrel.glintcraft.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT app)
install(FILES "${glintcraft_packaging}/org.ostrel.glintcraft.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT app)

# Manual pages, compressed at build time as Debian wants them (gzip -n: no name
# or time stamp inside, so the same source gives the same file).
set(glintcraft_man_pages)
foreach(page IN ITEMS glintcraft.1 glintcraft-render.1)
    set(compressed "${glintcraft_generated}/man/${page}.gz")
    add_custom_command(OUTPUT "${compressed}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${glintcraft_packaging}/man/${page}" "${glintcraft_generated}/man/${page}"
        COMMAND gzip -9nf "${glintcraft_generated}/man/${page}"
        DEPENDS "${glintcraft_packaging}/man/${page}"
        VERBATIM)
    list(APPEND glintcraft_man_pages "${compressed}")
endforeach()
add_custom_target(GlintcraftManPages ALL DEPENDS ${glintcraft_man_pages})
install(FILES ${glintcraft_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT app)

# The desktop icons, drawn by the artwork generator at every size of the hicolor theme.
set(glintcraft_icon_sizes 16 22 24 32 48 64 128 256 512)
if(TARGET GlintcraftArtwork)
    set(glintcraft_icons)
    foreach(size IN LISTS glintcraft_icon_sizes)
        list(APPEND glintcraft_icons "${glintcraft_generated}/icons/hicolor/${size}x${size}/apps/glintcraft.png")
    endforeach()
    add_custom_command(OUTPUT ${glintcraft_icons}
        COMMAND GlintcraftArtwork --icons "${glintcraft_generated}/icons"
        DEPENDS GlintcraftArtwork
        COMMENT "Drawing the desktop icons"
        VERBATIM)
    add_custom_target(GlintcraftIcons ALL DEPENDS ${glintcraft_icons})
    install(DIRECTORY "${glintcraft_generated}/icons/hicolor"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons" COMPONENT app)
else()
    message(WARNING "The artwork generator is not built (GLINTCRAFT_BUILD_TOOLS=OFF): no desktop icons are installed")
endif()

# The plug-in bundles as the build laid them out. A bundle's files are data to
# the host that loads them: no execute bits.
set(glintcraft_bundle_permissions
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(TARGET Glintcraft_LV2)
    install(DIRECTORY "$<TARGET_FILE_DIR:Glintcraft_LV2>/"
            DESTINATION "${GLINTCRAFT_INSTALL_LV2DIR}/Glintcraft.lv2" COMPONENT lv2 ${glintcraft_bundle_permissions})
    glintcraft_strip_on_install(lv2 "${GLINTCRAFT_INSTALL_LV2DIR}/Glintcraft.lv2/*.so")
endif()
if(TARGET Glintcraft_VST3)
    install(DIRECTORY "$<TARGET_FILE_DIR:Glintcraft_VST3>/../../"
            DESTINATION "${GLINTCRAFT_INSTALL_VST3DIR}/Glintcraft.vst3" COMPONENT vst3 ${glintcraft_bundle_permissions})
    glintcraft_strip_on_install(vst3 "${GLINTCRAFT_INSTALL_VST3DIR}/Glintcraft.vst3/*.so")
endif()

# Every package carries its copyright file and changelog in its own doc folder.
configure_file("${glintcraft_packaging}/debian/changelog.in" "${glintcraft_generated}/changelog" @ONLY)
add_custom_command(OUTPUT "${glintcraft_generated}/changelog.gz"
    COMMAND gzip -9nkf "${glintcraft_generated}/changelog"
    DEPENDS "${glintcraft_generated}/changelog"
    VERBATIM)
add_custom_target(GlintcraftChangelog ALL DEPENDS "${glintcraft_generated}/changelog.gz")

set(GLINTCRAFT_INSTALL_COMPONENTS app)
if(TARGET Glintcraft_LV2)
    list(APPEND GLINTCRAFT_INSTALL_COMPONENTS lv2)
endif()
if(TARGET Glintcraft_VST3)
    list(APPEND GLINTCRAFT_INSTALL_COMPONENTS vst3)
endif()
set(glintcraft_package_of_app glintcraft)
set(glintcraft_package_of_lv2 glintcraft-lv2)
set(glintcraft_package_of_vst3 glintcraft-vst3)

foreach(component IN LISTS GLINTCRAFT_INSTALL_COMPONENTS)
    set(package "${glintcraft_package_of_${component}}")
    install(FILES "${glintcraft_packaging}/debian/copyright" "${glintcraft_generated}/changelog.gz"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}" COMPONENT ${component})
endforeach()

# Everything the install rules take from the build tree, for scripts/package to
# build without the tests and tools it does not ship.
add_custom_target(GlintcraftInstallFiles)
foreach(target IN ITEMS Glintcraft_Standalone glintcraft-render Glintcraft_LV2 Glintcraft_VST3
                        GlintcraftManPages GlintcraftIcons GlintcraftChangelog)
    if(TARGET ${target})
        add_dependencies(GlintcraftInstallFiles ${target})
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/GlintcraftPackaging.cmake")
