# KELVU_SANITIZE=address,undefined (make test SANITIZE=address,undefined): our code, the tests'
# included, compiled with clang's sanitizers. The toolkit's libraries are not instrumented. A
# finding ends the program that met it (nothing is recovered from), so its test fails.
set(KELVU_SANITIZE "" CACHE STRING "clang sanitizers to build with, e.g. address,undefined")
if(KELVU_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELVU_SANITIZE needs clang")
  endif()
  add_compile_options(-fsanitize=${KELVU_SANITIZE} -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g)
  # The check of the type of a function called through a pointer is left out: clang 14 cannot
  # compile some of our coroutines with it ("Cannot represent a difference across sections").
  if(KELVU_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize=function)
  endif()
  add_link_options(-fsanitize=${KELVU_SANITIZE})
  # The run-time options every program built here starts with, whoever starts it (ctest, a test
  # that starts the application, a person); ASAN_OPTIONS and UBSAN_OPTIONS still add to them.
  add_library(kelvu_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.c)
endif()

# Links the defaults above into every program below `dir`; an object library's objects, unlike a
# static library's, are linked whether or not anything names them.
function(kelvu_sanitizer_setup dir)
  if(NOT KELVU_SANITIZE)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      target_sources(${_target} PRIVATE $<TARGET_OBJECTS:kelvu_sanitizer_defaults>)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    kelvu_sanitizer_setup(${_subdir})
  endforeach()
endfunction()
