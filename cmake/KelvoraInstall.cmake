# The installed form of Kelvora below a prefix (per user, ~/.local; scripts/install):
#   lib/kelvora/<version>/kelvora   the program, one folder per installed version
#   lib/kelvora/current             link to the version that starts; an update replaces it in one rename
#   lib/kelvora/installed-files.txt what the install placed, for scripts/uninstall
#   bin/kelvora                     the launcher: a link through current
#   share/applications/kelvora.desktop and share/icons/hicolor/<size>/apps/kelvora.{png,svg}
# Everything the program loads (fonts, texts, its window icon) is compiled into it; the Qt and
# system libraries come from the distribution's packages.
include(GNUInstallDirs)

set(KELVORA_PACKAGE_NAME kelvora)
set(KELVORA_PACKAGE_DESCRIPTION "Kelvora - bank angling competition scoring")
set(kelvora_root lib/${KELVORA_PACKAGE_NAME})
set(kelvora_version_dir ${kelvora_root}/${PROJECT_VERSION})
set(kelvora_apps_dir ${CMAKE_INSTALL_DATADIR}/applications)
set(kelvora_hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# Each rendered icon and the hicolor folder of its size; 128x128@2 holds the 256 pixel one.
set(kelvora_icons 32x32.png:32x32 128x128.png:128x128 128x128@2x.png:128x128@2)

set(kelvora_destinations ${CMAKE_INSTALL_BINDIR} ${kelvora_version_dir} ${kelvora_apps_dir}
  ${kelvora_hicolor}/scalable/apps)
foreach(icon IN LISTS kelvora_icons)
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 1 size)
  list(APPEND kelvora_destinations ${kelvora_hicolor}/${size}/apps)
endforeach()

set(kelvora_steps ${CMAKE_CURRENT_LIST_DIR}/KelvoraInstallSteps.cmake)
string(JOIN "\" \"" kelvora_destination_args ${kelvora_destinations})
# First, before any file lands: note which folders do not exist yet, so uninstalling removes them.
install(CODE "include(\"${kelvora_steps}\")
kelvora_install_begin(\"${kelvora_root}\" \"${kelvora_destination_args}\")")

install(TARGETS kelvora RUNTIME DESTINATION ${kelvora_version_dir})
foreach(icon IN LISTS kelvora_icons)
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${file} DESTINATION ${kelvora_hicolor}/${size}/apps
    RENAME ${KELVORA_PACKAGE_NAME}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/kelvora.svg DESTINATION ${kelvora_hicolor}/scalable/apps
  RENAME ${KELVORA_PACKAGE_NAME}.svg)

# Last: the links, the desktop entry naming the launcher at its final path, the list of it all.
install(CODE "kelvora_install_finish(
  ROOT \"${kelvora_root}\" VERSION \"${PROJECT_VERSION}\" PACKAGE \"${KELVORA_PACKAGE_NAME}\"
  BINDIR \"${CMAKE_INSTALL_BINDIR}\" APPSDIR \"${kelvora_apps_dir}\"
  TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/kelvora.desktop.in\"
  PRODUCT \"${PROJECT_NAME}\" DESCRIPTION \"${KELVORA_PACKAGE_DESCRIPTION}\")")
