# The spreadsheet import: definitions, the headless run, and its windows.
target_sources(velmor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/importdefs.cpp ${CMAKE_CURRENT_LIST_DIR}/importvalue.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/importsql.cpp ${CMAKE_CURRENT_LIST_DIR}/importrun.cpp)
target_sources(velmor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sheetopen.cpp ${CMAKE_CURRENT_LIST_DIR}/sampleworkbook.cpp)
# The import reaches the worksheet reader through a weak reference, so a build without the reader
# still links; where the core has it, this pulls the reader's unit in wherever the core links.
file(GLOB_RECURSE _velmor_sources ${CMAKE_CURRENT_LIST_DIR}/../*.cpp)
foreach(_source ${_velmor_sources})
  if(NOT _source MATCHES "sheetopen\\.cpp$")
    file(READ ${_source} _text)
    if(_text MATCHES "\nstd::unique_ptr<SheetReader> openSheetReader\\(")
      target_link_options(velmor_core INTERFACE "LINKER:-u,_Z15openSheetReaderRK7QStringPS_")
    endif()
  endif()
endforeach()
target_sources(velmor_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/xlsprocfm.cpp ${CMAKE_CURRENT_LIST_DIR}/importstart.cpp)
