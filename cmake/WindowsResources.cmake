# Windows resources for a program of ours: the version information (French,
# Unicode) from the one version in project(), the icon as "MAINICON" and an
# application manifest.
#
#   diedre_windows_resources(<target>
#     DESCRIPTION <text>   the FileDescription Explorer shows (UTF-8)
#     [ICON <file.ico>]    default form/mainicon.ico (tools/make_icon.py makes it)
#     [MANIFEST <file>]    default the plain manifest that diedre_windows_manifest()
#                          makes (asInvoker, Windows 10 and 11)
#     [RC <file.rc>...])   more resources, #included into the same script
#
# Paths given relative are taken from the calling folder. Resources of the
# extra scripts must not reuse the names above (MAINICON, manifest id 1,
# version id 1).
set(_diedre_resources_dir ${CMAKE_CURRENT_LIST_DIR}/../app/win32)

# The application manifest of a program, from the one template that holds
# what every program declares (run as the invoking user; the systems it
# supports):
#
#   diedre_windows_manifest(<output>
#     [IDENTITY <xml>]     the assembly's identity and description, first
#     [SETTINGS <xml>])    more elements: dependencies, windowsSettings
function(diedre_windows_manifest output)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IDENTITY;SETTINGS" "")
  set(_manifest_identity "")
  set(_manifest_settings "")
  # The parts may name variables as @VAR@, as the template does.
  if(arg_IDENTITY)
    string(CONFIGURE "${arg_IDENTITY}\n" _manifest_identity @ONLY)
  endif()
  if(arg_SETTINGS)
    string(CONFIGURE "${arg_SETTINGS}\n" _manifest_settings @ONLY)
  endif()
  configure_file(${_diedre_resources_dir}/app.manifest.in ${output} @ONLY)
endfunction()

# The plain manifest: the companion's and the test programs'.
set(_diedre_plain_manifest ${CMAKE_BINARY_DIR}/app.manifest)
diedre_windows_manifest(${_diedre_plain_manifest})

function(diedre_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;ICON;MANIFEST" "RC")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "diedre_windows_resources(${target}): DESCRIPTION is required")
  endif()
  if(NOT arg_ICON)
    set(arg_ICON ${PROJECT_SOURCE_DIR}/form/mainicon.ico)
  endif()
  if(NOT arg_MANIFEST)
    set(arg_MANIFEST ${_diedre_plain_manifest})
  endif()
  get_filename_component(_rc_icon "${arg_ICON}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(_rc_manifest "${arg_MANIFEST}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  get_target_property(_rc_internal_name ${target} OUTPUT_NAME)
  if(NOT _rc_internal_name)
    set(_rc_internal_name ${target})
  endif()
  set(_rc_file_name ${_rc_internal_name}${CMAKE_EXECUTABLE_SUFFIX})
  # A string in a resource script doubles its quotes.
  string(REPLACE "\"" "\"\"" _rc_description "${arg_DESCRIPTION}")
  set(_rc_minor ${PROJECT_VERSION_MINOR})
  set(_rc_patch ${PROJECT_VERSION_PATCH})
  if(_rc_minor STREQUAL "")
    set(_rc_minor 0)
  endif()
  if(_rc_patch STREQUAL "")
    set(_rc_patch 0)
  endif()

  set(_rc_includes "")
  set(_rc_depends ${_rc_icon} ${_rc_manifest})
  foreach(extra IN LISTS arg_RC)
    get_filename_component(extra "${extra}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(APPEND _rc_includes "#include \"${extra}\"\n")
    list(APPEND _rc_depends ${extra})
  endforeach()

  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${_diedre_resources_dir}/resources.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
  # windres reads the icon, the manifest and the included scripts: rebuild
  # the resources when one of them changes.
  set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS "${_rc_depends}")
endfunction()
