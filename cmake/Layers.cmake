# The plug-in's code is built in layers, each the sources of one or more folders. A layer may
# include its own headers and those of the layers it depends on, directly or through them, and no
# others: it compiles against a view of the source tree, a folder in the build tree that holds
# links to exactly the headers it may see. An include that points up or sideways then fails to
# build with "No such file or directory".
#
# deepline_layer(NAME FOLDERS folder... [DEPENDS layer...]) makes the object library deepline-NAME.
# Its dependencies are private and must be layers defined before it, so they can only point down.
# Every layer compiles against the framework's headers as system headers, with the shared code's
# settings, and with the project's options and warnings.
function(deepline_layer name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
  set(sources "")
  set(headers "")
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    list(APPEND headers ${found})
  endforeach()
  foreach(dependency IN LISTS ARG_DEPENDS)
    get_property(visible GLOBAL PROPERTY deepline_visible_${dependency} SET)
    if(NOT visible)
      message(FATAL_ERROR "Layer ${name} depends on ${dependency}, which is not a layer defined before it")
    endif()
    get_property(below GLOBAL PROPERTY deepline_visible_${dependency})
    list(APPEND headers ${below})
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set_property(GLOBAL PROPERTY deepline_visible_${name} "${headers}")

  set(view "${CMAKE_BINARY_DIR}/layers/${name}")
  file(REMOVE_RECURSE "${view}")
  foreach(header IN LISTS headers)
    get_filename_component(folder "${view}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${header}" "${view}/${header}" SYMBOLIC)
  endforeach()

  set(target deepline-${name})
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PRIVATE "${view}")
  deepline_use_framework(${target})
  # Compiled as the plug-in's shared code is: position-independent, and with hidden symbols, so that
  # the compiler may inline and specialise calls inside the plug-in as it sees fit.
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE 0
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  foreach(dependency IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} PRIVATE deepline-${dependency})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY deepline_layers ${target})
endfunction()

# The framework's headers (as system headers, so that the build reports our warnings only) and the
# shared code's settings, for a target of ours that links none of the framework's module sources.
function(deepline_use_framework target)
  target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:Deepline,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Deepline,COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE deepline-options deepline-warnings)
endfunction()

# One test per layer: no header of a layer it may not see resolves with the include folders the
# layer is compiled with.
function(deepline_add_layer_tests)
  get_property(layers GLOBAL PROPERTY deepline_layers)
  set(everything "")
  foreach(target IN LISTS layers)
    string(REPLACE "deepline-" "" name ${target})
    get_property(visible GLOBAL PROPERTY deepline_visible_${name})
    list(APPEND everything ${visible})
  endforeach()
  list(REMOVE_DUPLICATES everything)

  foreach(target IN LISTS layers)
    string(REPLACE "deepline-" "" name ${target})
    get_property(visible GLOBAL PROPERTY deepline_visible_${name})
    set(unseen ${everything})
    list(REMOVE_ITEM unseen ${visible})
    if(NOT unseen)
      continue()
    endif()
    add_test(NAME layers.${name}.no-include-up
      COMMAND ${CMAKE_COMMAND}
        "-DCOMPILER=${CMAKE_CXX_COMPILER}"
        "-DINCLUDES=$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>"
        "-DHEADERS=${unseen}"
        "-DPROBE=${CMAKE_CURRENT_BINARY_DIR}/layer-probe-${name}.cpp"
        -P ${CMAKE_SOURCE_DIR}/tests/layers/CheckLayer.cmake)
  endforeach()
endfunction()
