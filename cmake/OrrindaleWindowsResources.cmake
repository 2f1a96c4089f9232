# The Windows resources of each Orrindale .exe: a version block from the
# project's version, the manifest (cmake/windows/app.manifest) and, for the
# window, the icon made from the shared art (window/include/window/icon_art.h).
# Included from the top-level CMakeLists.txt, at file scope, since RC has to be
# enabled in the directory that holds every target that uses it.
if(NOT WIN32)
    return()
endif()

enable_language(RC)

# The fourth number counts builds of one release; the first three are the
# project's version.
set(ORRINDALE_WINDOWS_BUILD_NUMBER 1 CACHE STRING
    "Fourth number of the .exe files' FILEVERSION and PRODUCTVERSION")

find_package(Python3 COMPONENTS Interpreter)

set(orrindale_windows_resource_dir "${CMAKE_CURRENT_LIST_DIR}/windows")

# Adds the resources to an .exe target: NAME is its internal name,
# DESCRIPTION the FileDescription Explorer shows, ICON to embed the icon.
function(orrindale_add_windows_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ICON" "NAME;DESCRIPTION" "")
    set(orrindale_resource_name "${arg_NAME}")
    set(orrindale_resource_description "${arg_DESCRIPTION}")
    set(orrindale_resource_file_name "${arg_NAME}.exe")
    set(version_numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR}
        ${PROJECT_VERSION_PATCH} ${ORRINDALE_WINDOWS_BUILD_NUMBER})
    list(JOIN version_numbers "," orrindale_file_version_commas)
    list(JOIN version_numbers "." orrindale_file_version_dotted)

    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    set(orrindale_manifest_file "${out}/app.manifest")
    configure_file("${orrindale_windows_resource_dir}/app.manifest"
        "${orrindale_manifest_file}" @ONLY)

    set(orrindale_icon_line "")
    set(icon_file "")
    if(arg_ICON AND Python3_Interpreter_FOUND)
        set(icon_file "${out}/orrindale.ico")
        set(art "${PROJECT_SOURCE_DIR}/window/include/window/icon_art.h")
        set(script "${orrindale_windows_resource_dir}/make_icon.py")
        add_custom_command(OUTPUT "${icon_file}"
            COMMAND Python3::Interpreter "${script}" "${art}" "${icon_file}"
            DEPENDS "${script}" "${art}"
            COMMENT "Drawing the icon of ${arg_NAME}.exe"
            VERBATIM)
        # 128: the first icon id, the one Explorer shows for the file.
        set(orrindale_icon_line "128 ICON \"${icon_file}\"")
    elseif(arg_ICON)
        message(STATUS "No Python 3: ${arg_NAME}.exe is built without its icon")
    endif()

    set(rc_file "${out}/resources.rc")
    configure_file("${orrindale_windows_resource_dir}/resources.rc.in" "${rc_file}" @ONLY)
    target_sources(${target} PRIVATE "${rc_file}")
    set(rc_depends "${orrindale_manifest_file}")
    if(icon_file)
        list(APPEND rc_depends "${icon_file}")
    endif()
    # windres doesn't report the files an .rc pulls in: rebuild on their change.
    set_source_files_properties("${rc_file}" PROPERTIES OBJECT_DEPENDS "${rc_depends}")
endfunction()
