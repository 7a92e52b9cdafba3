# moc reads the toolkit's headers through a digest of them (cmake/moc_digest.py): each run read
# about 300 of the toolkit's headers, most of its half second, for the few lines of them that
# change its output. kelvu_moc_digest(<Qt targets...>) makes the digest of the headers of the
# named Qt modules and of the modules they use; kelvu_moc_reads_digest(<target>) has the target's
# moc read it. The digest holds what the modules' headers of all their headers reach: a header
# outside it (a private one) would not be found, and moc would go on without it.

# The Qt modules below <targets>, with the ones they use.
function(_kelvu_qt_closure out)
  set(_seen)
  set(_todo ${ARGN})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(NOT TARGET ${_t} OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_links ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l IN LISTS _links)
      if(_l MATCHES "^Qt6::")
        list(APPEND _todo ${_l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(kelvu_moc_digest)
  _kelvu_qt_closure(_modules ${ARGN})
  set(_dirs)
  set(_defs)
  foreach(_m IN LISTS _modules)
    get_target_property(_inc ${_m} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(_def ${_m} INTERFACE_COMPILE_DEFINITIONS)
    if(_inc)
      list(APPEND _dirs ${_inc})
    endif()
    if(_def)
      list(APPEND _defs ${_def})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  list(REMOVE_DUPLICATES _defs)
  list(FILTER _defs EXCLUDE REGEX "[$<>]")
  list(TRANSFORM _dirs PREPEND -I OUTPUT_VARIABLE _incflags)
  list(TRANSFORM _defs PREPEND -D OUTPUT_VARIABLE _defflags)
  set(_out ${PROJECT_BINARY_DIR}/moc_digest)
  set(_stamp ${_out}/stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/moc_digest.py ${_out} ${_stamp}
      ${_dirs} -- ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} -fPIC ${_defflags}
      ${_incflags}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/moc_digest.py
    DEPFILE ${_stamp}.d
    COMMENT "Digest of the toolkit's headers for moc"
    VERBATIM)
  add_custom_target(kelvu_moc_digest DEPENDS ${_stamp})

  # moc itself, with the toolkit's include folders turned into the digest's.
  get_target_property(_moc Qt6::moc IMPORTED_LOCATION_RELEASE)
  if(NOT _moc)
    get_target_property(_moc Qt6::moc IMPORTED_LOCATION)
  endif()
  set(_cases)
  foreach(_d IN LISTS _dirs)
    string(APPEND _cases "    -I${_d}) a=\"-I${_out}${_d}\" ;;\n")
  endforeach()
  file(WRITE ${_out}/moc.in "#!/bin/sh\n"
    "# moc, reading the digest of the toolkit's headers below ${_out}\n"
    "for a do\n  shift\n  case \"$a\" in\n${_cases}  esac\n  set -- \"$@\" \"$a\"\ndone\n"
    "exec ${_moc} \"$@\"\n")
  file(COPY_FILE ${_out}/moc.in ${_out}/moc ONLY_IF_DIFFERENT)
  file(CHMOD ${_out}/moc PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(KELVU_MOC ${_out}/moc PARENT_SCOPE)
endfunction()

function(kelvu_moc_reads_digest target)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${KELVU_MOC})
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS kelvu_moc_digest)
endfunction()
