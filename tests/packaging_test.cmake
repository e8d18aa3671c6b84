# Installs the built program into a temporary prefix and makes its Debian package, then checks
# that both hold the program, the desktop entry and the icons, and that the packaged binary is
# stripped. Run by ctest with -DBUILD_DIR=… -DAPP_ID=….
set(work "${BUILD_DIR}/packaging-test")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(expected
  bin/qel-studio
  share/applications/${APP_ID}.desktop
  share/icons/hicolor/32x32/apps/${APP_ID}.png
  share/icons/hicolor/128x128/apps/${APP_ID}.png
  share/icons/hicolor/256x256/apps/${APP_ID}.png
  share/icons/hicolor/512x512/apps/${APP_ID}.png)

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${work}/prefix")
foreach(path IN LISTS expected)
  if(NOT EXISTS "${work}/prefix/${path}")
    message(FATAL_ERROR "the install into a prefix has no ${path}")
  endif()
endforeach()
file(READ "${work}/prefix/share/applications/${APP_ID}.desktop" entry)
foreach(line "Exec=qel-studio" "Icon=${APP_ID}" "Name=QEL Studio" "Type=Application")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}:\n${entry}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  run(${VALIDATE} "${work}/prefix/share/applications/${APP_ID}.desktop")
endif()

run(cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${work}/deb")
file(GLOB debs "${work}/deb/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} Debian packages: ${debs}")
endif()
run(dpkg-deb -c ${debs})
foreach(path IN LISTS expected)
  string(FIND "${run_output}" "./usr/${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package does not list /usr/${path}:\n${run_output}")
  endif()
endforeach()
run(dpkg-deb -x ${debs} "${work}/unpacked")
run(readelf --sections "${work}/unpacked/usr/bin/qel-studio")
if(run_output MATCHES "\\.symtab|\\.debug_info")
  message(FATAL_ERROR "the packaged binary is not stripped")
endif()
file(REMOVE_RECURSE "${work}")
