# One static library per architectural layer; a layer's sources are the
# .cpp/.h files of its folder (not its sub-folders, which are layers of their own).
function(brindlequay_layer name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return() # the layer's first code has not arrived yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# Links `name` to the first of the layers below it that exists, so a layer without
# code yet is skipped over.
function(brindlequay_link_below name)
  foreach(below ${ARGN})
    if(TARGET ${below})
      target_link_libraries(${name} PUBLIC ${below})
      return()
    endif()
  endforeach()
endfunction()
