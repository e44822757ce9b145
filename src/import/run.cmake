# The spreadsheet import: definitions, the headless run, and its windows.
target_sources(velmor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/importdefs.cpp ${CMAKE_CURRENT_LIST_DIR}/importvalue.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/importsql.cpp ${CMAKE_CURRENT_LIST_DIR}/importrun.cpp)
