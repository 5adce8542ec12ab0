# The tests' embedding server: a document object, a control with a source dispinterface and
# link objects in one in-process DLL, its type library (widl) a TYPELIB resource of the DLL.
set(vxembed_tlb ${CMAKE_CURRENT_BINARY_DIR}/vxembed.tlb)
add_custom_command(OUTPUT ${vxembed_tlb}
  COMMAND ${VEXMOL_WIDL} -L ${VEXMOL_STDOLE2_DIR} -t -o ${vxembed_tlb}
    ${CMAKE_CURRENT_SOURCE_DIR}/embed/vxembed.idl
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/embed/vxembed.idl VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/embed/vxembed.rc PROPERTIES
  OBJECT_DEPENDS ${vxembed_tlb})
add_library(vxembed SHARED ${CMAKE_CURRENT_SOURCE_DIR}/embed/vxembed_server.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/embed/vxembed.rc ${CMAKE_CURRENT_SOURCE_DIR}/embed/vxembed.def)
set_target_properties(vxembed PROPERTIES PREFIX "")
target_include_directories(vxembed PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(vxembed PRIVATE ole32 oleaut32 uuid advapi32 user32 gdi32)
target_link_options(vxembed PRIVATE ${VEXMOL_STATIC_LINK} -Wl,--enable-stdcall-fixup)
target_include_directories(test-ole PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/embed)
add_dependencies(test-ole vxembed)
