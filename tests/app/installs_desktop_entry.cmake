# Installs the build into a scratch DESTDIR, as a packager would, and checks that the program,
# its icon and its desktop entry land where the desktop looks for them, and that the entry
# passes desktop-file-validate.
#   cmake -DBUILD=<build dir> -DSCRATCH=<empty folder> -P installs_desktop_entry.cmake

file(REMOVE_RECURSE ${SCRATCH})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH}
        ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(root ${SCRATCH}/usr)
foreach(path bin/kavnor3 share/icons/hicolor/scalable/apps/kavnor3.svg
             share/applications/kavnor3.desktop)
    if(NOT EXISTS ${root}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

file(READ ${root}/share/applications/kavnor3.desktop entry)
foreach(line "Name=OrvoMedia MultiMedia Suite" "Exec=kavnor3" "Icon=kavnor3"
             "Categories=AudioVideo;Audio;Video;Player;")
    string(FIND "\n${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
    endif()
endforeach()

find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND ${validate} ${root}/share/applications/kavnor3.desktop
    RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid OR said)
    message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()
