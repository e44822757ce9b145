# The spreadsheet import: definitions, the headless run, and its windows.
target_sources(velmor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/importdefs.cpp ${CMAKE_CURRENT_LIST_DIR}/importvalue.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/importsql.cpp ${CMAKE_CURRENT_LIST_DIR}/importrun.cpp)
target_sources(velmor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sheetopen.cpp ${CMAKE_CURRENT_LIST_DIR}/sampleworkbook.cpp)
target_sources(velmor_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/xlsprocfm.cpp ${CMAKE_CURRENT_LIST_DIR}/importstart.cpp)
