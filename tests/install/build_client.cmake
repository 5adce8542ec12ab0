# Installs the library into a fresh prefix, builds examples/first there as a client project with
# the commands of the README, then runs the client through the first-program tests.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
endfunction()

function(sections file out)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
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

# The README's build commands: the indented lines from "cmake -S examples/first" on, up to the
# first line that does not continue.
string(FIND "${readme}" "    cmake -S examples/first" at)
if(at LESS 0)
  message(FATAL_ERROR "README.md shows no build of examples/first")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
string(REGEX MATCH "^    cmake -S[^\n]*(\\\\\n[^\n]*)*\n    cmake --build[^\n]*" block "${rest}")
if(NOT block)
  message(FATAL_ERROR "README.md's build of examples/first is not a configure and a build")
endif()
string(REPLACE "\\\n" " " block "${block}")
string(REPLACE "\n" ";" commands "${block}")

set(prefix ${WORK_DIR}/prefix)
set(work ${WORK_DIR}/client)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(part bin/VXMKORD7.dll bin/.debug/VXMKORD7.dll.debug lib/libVXMKORD7.dll.a
    include/vexmol/wapplication.hpp lib/cmake/vexmol/vexmolConfig.cmake
    lib/cmake/vexmol/vexmolConfigVersion.cmake lib/cmake/vexmol/i686-w64-mingw32.cmake)
  if(NOT EXISTS ${prefix}/${part})
    message(FATAL_ERROR "the installed package lacks ${part}")
  endif()
endforeach()

# The installed DLL carries a debug link and no debug information; the file beside it has the
# debug information, and the build tree's DLL keeps its own.
sections(${prefix}/bin/VXMKORD7.dll installed)
sections(${prefix}/bin/.debug/VXMKORD7.dll.debug kept)
sections(${BUILD_DIR}/bin/VXMKORD7.dll built)
if(installed MATCHES "\\.debug_info" OR NOT installed MATCHES "\\.gnu_debuglink")
  message(FATAL_ERROR "the installed DLL is not stripped with a debug link:\n${installed}")
endif()
if(NOT kept MATCHES "\\.debug_info")
  message(FATAL_ERROR "the installed debug file has no debug information")
endif()
if(NOT built MATCHES "\\.debug_info")
  message(FATAL_ERROR "the build tree's DLL lost its debug information")
endif()

# The commands as the README shows them, run in a folder holding examples/first, with DIR the
# fresh prefix.
file(COPY ${SOURCE_DIR}/examples/first DESTINATION ${work}/examples)
foreach(command ${commands})
  string(STRIP "${command}" command)
  string(REPLACE "DIR/" "${prefix}/" command "${command}")
  separate_arguments(arguments UNIX_COMMAND "${command}")
  list(POP_FRONT arguments tool)
  if(NOT tool STREQUAL "cmake")
    message(FATAL_ERROR "README.md's build runs ${tool}, not cmake")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${arguments} WORKING_DIRECTORY ${work}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}")
  endif()
endforeach()
set(client ${work}/build-first)
foreach(built vexmol-first.exe VXMKORD7.dll)
  if(NOT EXISTS ${client}/${built})
    message(FATAL_ERROR "the client's build did not leave ${built} in ${client}")
  endif()
endforeach()

# The version file takes 0.1 and refuses a release the package is not.
file(WRITE ${WORK_DIR}/version/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(version_probe NONE)
find_package(vexmol 0.1 REQUIRED)
find_package(vexmol 0.2 QUIET)
if(vexmol_FOUND)
  message(FATAL_ERROR \"vexmol 0.2 was found: \${vexmol_VERSION}\")
endif()
")
run(${CMAKE_COMMAND} -S ${WORK_DIR}/version -B ${WORK_DIR}/version/build
  -Dvexmol_DIR=${prefix}/lib/cmake/vexmol)

set(ENV{VEXMOL_FIRST_PROGRAM} "Z:${client}/vexmol-first.exe")
run(${SOURCE_DIR}/tools/wine-run ${BUILD_DIR}/bin/test-app.exe
  "--gtest_filter=FirstProgram.*:FirstProgramSerial.*")
