# The web page's build, included by the top CMakeLists.txt under emcmake: the
# run as build-web/chromatoscribe.js and .wasm beside the page's own files.
#
# The program's waits yield to the browser through ASYNCIFY (the page's wait,
# an EM_ASYNC_JS that a page event ends early), and its jumps are C++
# exceptions (-fexceptions): the two work together.
# Drive A is a folder of IDBFS, kept in the browser's IndexedDB.

set(WEB_FLAGS -fexceptions)
# The libraries above were made before this file was read: give them the flags too.
foreach(target machine platform dos_programs ${PROGRAM_LAYERS} frontend_common)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${WEB_FLAGS})
  endif()
endforeach()

# web_main.cpp is the program's, png_encoder_stored.cpp the machine's.
add_library(frontend_web STATIC src/frontend/web/web_host.cpp src/frontend/web/web_page.cpp)
target_include_directories(frontend_web PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(frontend_web PRIVATE ${WEB_FLAGS})
target_link_libraries(frontend_web PUBLIC frontend_common)

add_executable(chromatoscribe src/frontend/web/web_main.cpp)
target_compile_options(chromatoscribe PRIVATE ${WEB_FLAGS})
target_link_libraries(chromatoscribe PRIVATE frontend_web)
target_link_options(chromatoscribe PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=1048576
  -sALLOW_MEMORY_GROWTH
  -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM
  -lidbfs.js
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  --pre-js ${CMAKE_SOURCE_DIR}/src/frontend/web/page/chroma.js)
set_property(TARGET chromatoscribe APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/web/page/chroma.js)

# The page's files beside the program.
foreach(page_file index.html chroma.css)
  configure_file(${CMAKE_SOURCE_DIR}/src/frontend/web/page/${page_file} ${CMAKE_BINARY_DIR}/${page_file} COPYONLY)
endforeach()
