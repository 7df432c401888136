# The web page's build, included by the top CMakeLists.txt under emcmake: the
# run as build-web/chromatoscribe.js and .wasm beside the page's own files.
#
# The program's waits yield to the browser through ASYNCIFY (the page's wait,
# an EM_ASYNC_JS that a page event ends early), and its jumps are C++
# exceptions (-fexceptions): the two work together. Everything is built for
# size (-Oz; emcc runs binaryen's wasm-opt at that level too), for the page is
# loaded over the network.

set(WEB_FLAGS -fexceptions -Oz)
# The libraries above were made before this file was read: give them the flags too.
foreach(target machine platform dos_programs ${PROGRAM_LAYERS} frontend_common)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${WEB_FLAGS})
  endif()
endforeach()

# The converter's picture making, for the images a person puts on drive A
# (the browser decodes them, so the converter's PNG reading stays out).
add_library(convert STATIC src/convert/quantise.cpp src/convert/resample.cpp src/convert/screen_colours.cpp)
layer_include_tree(convert)
target_compile_options(convert PRIVATE ${WEB_FLAGS})
target_link_libraries(convert PUBLIC machine formats)

# web_main.cpp is the program's, png_encoder_stored.cpp the machine's; the
# headless runner makes the page's time-lapses.
add_library(frontend_web STATIC src/frontend/web/web_host.cpp src/frontend/web/web_input.cpp src/frontend/web/web_page.cpp
                                src/frontend/web/web_pictures.cpp src/frontend/web/web_timelapse.cpp
                                src/frontend/headless/headless_host.cpp src/frontend/headless/headless_run.cpp)
target_include_directories(frontend_web PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(frontend_web PRIVATE ${WEB_FLAGS})
target_link_libraries(frontend_web PUBLIC frontend_common convert)

# The page's scripts that work with the run, linked in front of it in this
# order; boot.js, which loads it, stays a file of its own.
set(PAGE_DIR ${CMAKE_SOURCE_DIR}/src/frontend/web/page)
set(PAGE_SCRIPTS chroma.js screen.js drive.js files.js recording.js input.js bar.js)
set(PRE_JS "")
set(PRE_JS_FILES "")
foreach(script ${PAGE_SCRIPTS})
  list(APPEND PRE_JS "SHELL:--pre-js ${PAGE_DIR}/${script}")
  list(APPEND PRE_JS_FILES ${PAGE_DIR}/${script})
endforeach()

add_executable(chromatoscribe src/frontend/web/web_main.cpp)
target_compile_options(chromatoscribe PRIVATE ${WEB_FLAGS})
target_link_libraries(chromatoscribe PRIVATE frontend_web)
target_link_options(chromatoscribe PRIVATE
  -fexceptions
  -Oz
  -sENVIRONMENT=web
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=1048576
  -sALLOW_MEMORY_GROWTH
  -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_chroma_picture_of_image','_chroma_is_picture_file','_chroma_clock_is_valid','_chroma_make_timelapse']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall']"
  ${PRE_JS})
set_property(TARGET chromatoscribe APPEND PROPERTY LINK_DEPENDS ${PRE_JS_FILES})

# The icon, drawn by the tool the installation draws it with, built here for
# Node.js (which emscripten runs on) with the host's files.
add_executable(draw-icon ${CMAKE_SOURCE_DIR}/tools/draw-icon.cpp)
target_include_directories(draw-icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(draw-icon PRIVATE ${WEB_FLAGS})
target_link_libraries(draw-icon PRIVATE machine)
target_link_options(draw-icon PRIVATE -fexceptions -sENVIRONMENT=node -sNODERAWFS -sEXIT_RUNTIME=1
  # Node.js has a fetch of its own, which cannot read the .wasm beside the script: compile it at once.
  -sWASM_ASYNC_COMPILATION=0)
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
set(ICON_GRID ${CMAKE_SOURCE_DIR}/desktop/icon.txt)
set(ICON_FILES ${CMAKE_BINARY_DIR}/icon.svg ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND ${NODE_EXECUTABLE} $<TARGET_FILE_DIR:draw-icon>/draw-icon.js ${ICON_GRID} svg ${CMAKE_BINARY_DIR}/icon.svg
  COMMAND ${NODE_EXECUTABLE} $<TARGET_FILE_DIR:draw-icon>/draw-icon.js ${ICON_GRID} png 192 ${CMAKE_BINARY_DIR}/icon-192.png
  COMMAND ${NODE_EXECUTABLE} $<TARGET_FILE_DIR:draw-icon>/draw-icon.js ${ICON_GRID} png 512 ${CMAKE_BINARY_DIR}/icon-512.png
  DEPENDS draw-icon ${ICON_GRID}
  COMMENT "Drawing the page's icon")

# The manual (the README) as a page of its own, with its pictures, for the
# page's Help to link to, online and off.
file(GLOB MANUAL_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/screens/*.png)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/manual.html
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/manual-html ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/manual.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc/screens
  COMMAND ${CMAKE_COMMAND} -E copy ${MANUAL_PICTURES} ${CMAKE_BINARY_DIR}/doc/screens/
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/manual-html ${CMAKE_SOURCE_DIR}/README.md ${MANUAL_PICTURES}
  COMMENT "Writing the page's manual")

# Once the run is linked: the page's files beside it, the service worker and
# the page made from their templates (the build's version, the files to keep
# for offline use, the sizes the loading bar counts), and each file also
# compressed with gzip (and brotli, where it is installed), for a server to
# send as it is (make web-serve: tools/web-serve).
set(PAGE_FILES index.html chroma.css boot.js sw.js manifest.webmanifest)
set(PAGE_SOURCES "")
foreach(page_file ${PAGE_FILES})
  list(APPEND PAGE_SOURCES ${PAGE_DIR}/${page_file})
endforeach()
find_program(GZIP_EXECUTABLE gzip REQUIRED)
find_program(BROTLI_EXECUTABLE brotli)
if(NOT BROTLI_EXECUTABLE)
  set(BROTLI_EXECUTABLE "")
endif()
string(REPLACE ";" "," PAGE_FILE_LIST "${PAGE_FILES}")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/page.stamp
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${PAGE_DIR} -DOUT=${CMAKE_BINARY_DIR} -DPAGE_FILES=${PAGE_FILE_LIST}
          -DGZIP=${GZIP_EXECUTABLE} -DBROTLI=${BROTLI_EXECUTABLE}
          -P ${CMAKE_SOURCE_DIR}/src/frontend/web/finish-page.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page.stamp
  DEPENDS chromatoscribe ${PAGE_SOURCES} ${ICON_FILES} ${CMAKE_BINARY_DIR}/manual.html
          ${CMAKE_SOURCE_DIR}/src/frontend/web/finish-page.cmake
  COMMENT "Finishing the page")
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.stamp)
