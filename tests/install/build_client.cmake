# Installs the library into a fresh prefix, configures and builds examples/first there as a
# client project, then runs the client through the first-program test.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
endfunction()

# The README shows the program and the project file exactly as they are built here.
file(READ ${SOURCE_DIR}/README.md readme)
foreach(shown first.cpp CMakeLists.txt)
  file(READ ${SOURCE_DIR}/examples/first/${shown} text)
  string(FIND "${readme}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.md does not show examples/first/${shown} as it is")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
set(client ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(part bin/VXMKORD7.dll lib/libVXMKORD7.dll.a include/vexmol/wapplication.hpp
    lib/cmake/vexmol/vexmolConfig.cmake)
  if(NOT EXISTS ${prefix}/${part})
    message(FATAL_ERROR "the installed package lacks ${part}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/first -B ${client}
  -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/i686-w64-mingw32.cmake
  -Dvexmol_DIR=${prefix}/lib/cmake/vexmol)
run(${CMAKE_COMMAND} --build ${client})
if(NOT EXISTS ${client}/vexmol-first.exe)
  message(FATAL_ERROR "the client was not built")
endif()
# The program finds the DLL beside it, as a user ships them.
file(COPY ${prefix}/bin/VXMKORD7.dll DESTINATION ${client})

set(ENV{VEXMOL_FIRST_PROGRAM} "Z:${client}/vexmol-first.exe")
run(${SOURCE_DIR}/tools/wine-run ${BUILD_DIR}/bin/test-app.exe
  --gtest_filter=FirstProgram.ClickOnTheButtonEndsItWithTheQuitCode)
