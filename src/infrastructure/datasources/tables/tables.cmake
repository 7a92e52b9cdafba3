# The row classes, change sets and table metadata are generated from table_descriptions.py
# into the build tree and compiled into kelvu_infrastructure.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_tables_src ${CMAKE_CURRENT_LIST_DIR})
set(_tables_out ${PROJECT_BINARY_DIR}/src/infrastructure/datasources/tables)
add_custom_command(
  OUTPUT ${_tables_out}/tables.h ${_tables_out}/tables.cpp
  COMMAND Python3::Interpreter ${_tables_src}/generate_tables.py ${_tables_out}
  DEPENDS ${_tables_src}/generate_tables.py ${_tables_src}/table_descriptions.py
  COMMENT "Generating the table classes"
  VERBATIM)
target_sources(kelvu_infrastructure PRIVATE ${_tables_out}/tables.h ${_tables_out}/tables.cpp)
# moc reads these classes through the domain's headers, so every target that runs moc waits for
# them (top CMakeLists.txt). Their own target lets the generator run at once, without waiting
# for the libraries kelvu_infrastructure links.
add_custom_target(kelvu_tables DEPENDS ${_tables_out}/tables.h ${_tables_out}/tables.cpp)
