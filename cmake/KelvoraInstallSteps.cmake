# The steps of Kelvora's installation that run inside `cmake --install` (KelvoraInstall.cmake).
# Paths are taken below CMAKE_INSTALL_PREFIX as the installed program sees them; DESTDIR, when
# set, only moves where they are written.

set(kelvora_manifest_name installed-files.txt)

function(_kelvora_final path out)
  if(IS_ABSOLUTE "${path}")
    set(result "${path}")
  else()
    get_filename_component(result "${CMAKE_INSTALL_PREFIX}/${path}" ABSOLUTE)
  endif()
  if(result MATCHES "[\n\r]")
    message(FATAL_ERROR "Kelvora cannot be installed below a path with a line break: ${result}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Records the folders that the install is about to create, together with those an earlier
# install below the same prefix created.
function(kelvora_install_begin root)
  _kelvora_final("${root}" root)
  set(created)
  set(manifest "$ENV{DESTDIR}${root}/${kelvora_manifest_name}")
  if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" earlier REGEX "^dir ")
    list(TRANSFORM earlier REPLACE "^dir " "")
    list(APPEND created ${earlier})
  endif()
  foreach(destination IN LISTS ARGN)
    _kelvora_final("${destination}" folder)
    # Up to the first folder that exists; below DESTDIR even the root may not exist yet.
    while(NOT EXISTS "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL "/")
      list(APPEND created "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES created)
  set_property(GLOBAL PROPERTY KELVORA_CREATED_DIRS "${created}")
endfunction()

# Points the symbolic link at target; a new link renamed over the old one, so that the path never
# goes missing for a program starting at that moment.
function(_kelvora_link target link)
  file(REMOVE "${link}.new")
  file(CREATE_LINK "${target}" "${link}.new" SYMBOLIC)
  file(RENAME "${link}.new" "${link}")
endfunction()

# One argument of a desktop entry's Exec key: quoted when it holds a reserved character, then
# escaped as every string value is.
function(_kelvora_exec_argument text out)
  if(text MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    foreach(special "\\" "\"" "`" "$")
      string(REPLACE "${special}" "\\${special}" text "${text}")
    endforeach()
    set(text "\"${text}\"")
  endif()
  string(REPLACE "%" "%%" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kelvora_install_finish)
  cmake_parse_arguments(ARG "" "ROOT;VERSION;PACKAGE;BINDIR;APPSDIR;TEMPLATE;PRODUCT;DESCRIPTION"
    "" ${ARGN})
  _kelvora_final("${ARG_ROOT}" root)
  _kelvora_final("${ARG_BINDIR}" bindir)
  _kelvora_final("${ARG_APPSDIR}" appsdir)
  set(launcher "${bindir}/${ARG_PACKAGE}")
  set(entry "${appsdir}/${ARG_PACKAGE}.desktop")
  set(manifest "${root}/${kelvora_manifest_name}")

  file(MAKE_DIRECTORY "$ENV{DESTDIR}${bindir}" "$ENV{DESTDIR}${appsdir}")
  _kelvora_link("${ARG_VERSION}" "$ENV{DESTDIR}${root}/current")
  file(RELATIVE_PATH through_current "${bindir}" "${root}/current/${ARG_PACKAGE}")
  _kelvora_link("${through_current}" "$ENV{DESTDIR}${launcher}")

  _kelvora_exec_argument("${launcher}" KELVORA_EXEC)
  string(REPLACE "\\" "\\\\" KELVORA_TRY_EXEC "${launcher}")
  set(KELVORA_PRODUCT "${ARG_PRODUCT}")
  set(KELVORA_DESCRIPTION "${ARG_DESCRIPTION}")
  set(KELVORA_ICON "${ARG_PACKAGE}")
  configure_file("${ARG_TEMPLATE}" "$ENV{DESTDIR}${entry}" @ONLY)

  # The files installed so far (named without DESTDIR) and those made here.
  set(files ${CMAKE_INSTALL_MANIFEST_FILES})
  list(APPEND files "${root}/current" "${launcher}" "${entry}" "${manifest}")
  list(REMOVE_DUPLICATES files)
  list(TRANSFORM files PREPEND "file ")
  get_property(created GLOBAL PROPERTY KELVORA_CREATED_DIRS)
  list(TRANSFORM created PREPEND "dir ")
  string(JOIN "\n" lines ${files} ${created})
  file(WRITE "$ENV{DESTDIR}${manifest}.new" "${lines}\n")
  file(RENAME "$ENV{DESTDIR}${manifest}.new" "$ENV{DESTDIR}${manifest}")
endfunction()
