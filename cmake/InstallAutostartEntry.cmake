# Runs while installing: fills the autostart template with the launcher's absolute path under the
# prefix being installed to, and installs the result.
# Input: ULVEX_AUTOSTART_TEMPLATE, ULVEX_AUTOSTART_WORK_FILE, ULVEX_AUTOSTART_DESTINATION and
# ULVEX_LAUNCHER_INSTALL_PATH (the last two relative to the prefix, or absolute).
cmake_path(ABSOLUTE_PATH ULVEX_LAUNCHER_INSTALL_PATH BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    NORMALIZE OUTPUT_VARIABLE launcher)
cmake_path(ABSOLUTE_PATH ULVEX_AUTOSTART_DESTINATION BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    NORMALIZE OUTPUT_VARIABLE destination)

# Inside a quoted Exec argument these characters would need escapes, and '%' cannot be given to every
# desktop session; an install prefix has no business holding them.
if(launcher MATCHES "[\"`$\\\\%\n\t]")
    message(FATAL_ERROR "the launcher's install path cannot go into a desktop entry: ${launcher}")
endif()
set(ULVEX_LAUNCHER_EXEC "\"${launcher}\"")
configure_file("${ULVEX_AUTOSTART_TEMPLATE}" "${ULVEX_AUTOSTART_WORK_FILE}" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${ULVEX_AUTOSTART_WORK_FILE}")
