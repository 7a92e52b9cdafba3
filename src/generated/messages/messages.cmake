# The message catalogue (one JSON file per language) becomes the tables and the accessor S,
# compiled into kelvu_core. Generated at configure time; editing a catalogue file re-runs it, and
# a catalogue fault (a key missing from a language, a key twice, placeholders that differ) stops
# the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_msg_dir ${CMAKE_CURRENT_SOURCE_DIR}/messages)
set(_msg_out ${PROJECT_BINARY_DIR}/src/generated)
file(GLOB _msg_inputs CONFIGURE_DEPENDS ${_msg_dir}/*.json ${_msg_dir}/*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_msg_inputs})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${_msg_dir}/generate_messages.py ${_msg_dir} ${_msg_out}
  RESULT_VARIABLE _msg_result ERROR_VARIABLE _msg_error)
if(NOT _msg_result EQUAL 0)
  message(FATAL_ERROR "${_msg_error}")
endif()
target_sources(kelvu_core PRIVATE ${_msg_out}/messages.h ${_msg_out}/messages.cpp
  ${_msg_out}/message_tables.cpp ${_msg_out}/messages_qml.h)
qt6_add_resources(kelvu_core "kelvu_messages_qml" PREFIX "/generated" BASE ${_msg_out}
  FILES ${_msg_out}/S.qml)
