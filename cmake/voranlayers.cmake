# Each library target publishes only its own headers. voran_add_headers links (symbolic
# links made at configure time, so every include keeps its path below src/) the target's
# public headers into include/<target>/ and all of its headers, the private *_p.h too,
# into include-private/<target>/. The target gets the first PUBLIC and the second PRIVATE;
# nobody gets src/ itself, so including a header of a target one does not link fails to
# compile. The targets so made are the layers; voran_write_layers states them for
# scripts/check-layers and docs/architecture.md.
set(VORAN_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(VORAN_PRIVATE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include-private)

function(voran_add_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(public ${VORAN_INCLUDE_ROOT}/${target})
  set(private ${VORAN_PRIVATE_INCLUDE_ROOT}/${target})
  file(REMOVE_RECURSE ${public} ${private})
  get_target_property(sources ${target} SOURCES)
  set(listed "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(name ${source} NAME)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    list(APPEND listed ${name})
    file(MAKE_DIRECTORY ${private}/${folder})
    file(CREATE_LINK ${path} ${private}/${folder}/${name} SYMBOLIC)
    if(NOT name MATCHES "_p\\.h$")
      file(MAKE_DIRECTORY ${public}/${folder})
      file(CREATE_LINK ${path} ${public}/${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
  # A header left out of the target would be reachable by nobody: say so at configure time.
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(name IN LISTS present)
    if(NOT name IN_LIST listed)
      message(FATAL_ERROR "${folder}/${name} is in no target's sources")
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${public})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${public}> PRIVATE ${private})
  set_property(TARGET ${target} PROPERTY VORAN_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY VORAN_LAYER_TARGETS ${target})
endfunction()

# A test or fuzz target that reaches into a layer's private headers says so by name.
function(voran_use_private_headers consumer target)
  target_include_directories(${consumer} PRIVATE ${VORAN_PRIVATE_INCLUDE_ROOT}/${target})
endfunction()

# layers.txt in the build tree: one line per layer target, "<target> <folder> <the layer
# targets it links directly>...", read from the targets' own links.
function(voran_write_layers)
  get_property(targets GLOBAL PROPERTY VORAN_LAYER_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} VORAN_FOLDER)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(line "${target} ${folder}")
    foreach(link IN LISTS links)
      if(link IN_LIST targets)
        string(APPEND line " ${link}")
      endif()
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt.new "${text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/layers.txt.new ${CMAKE_BINARY_DIR}/layers.txt ONLY_IF_DIFFERENT)
  file(REMOVE ${CMAKE_BINARY_DIR}/layers.txt.new)
endfunction()
