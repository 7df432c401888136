# cmake -DPAGE_DIR=... -DOUT=... -DPAGE_FILES=A,B,... -DGZIP=... [-DBROTLI=...] -P finish-page.cmake
#
# Puts the page's files beside the linked run in OUT: index.html with the
# sizes its loading bar counts (@SCRIPT_BYTES@, @WASM_BYTES@), sw.js with the
# build's version (@VERSION@, from the files' contents, so that a new build
# replaces what a browser keeps) and the files it keeps for offline use
# (@OFFLINE_FILES@); then each file compressed beside itself, NAME.gz and,
# with brotli, NAME.br.

string(REPLACE "," ";" PAGE_FILES "${PAGE_FILES}")
file(SIZE ${OUT}/chromatoscribe.js SCRIPT_BYTES)
file(SIZE ${OUT}/chromatoscribe.wasm WASM_BYTES)

file(GLOB manual_pictures RELATIVE ${OUT} ${OUT}/doc/screens/*.png)
set(offline_files index.html chroma.css boot.js chromatoscribe.js chromatoscribe.wasm manifest.webmanifest
    icon.svg icon-192.png manual.html ${manual_pictures})

# The version: a digest of everything the page is made of.
set(contents "")
foreach(name chromatoscribe.js chromatoscribe.wasm manual.html)
  file(SHA256 ${OUT}/${name} digest)
  string(APPEND contents "${name} ${digest}\n")
endforeach()
foreach(name ${PAGE_FILES})
  file(SHA256 ${PAGE_DIR}/${name} digest)
  string(APPEND contents "${name} ${digest}\n")
endforeach()
string(SHA256 VERSION "${contents}")
string(SUBSTRING ${VERSION} 0 16 VERSION)

set(OFFLINE_FILES "")
foreach(name ${offline_files})
  string(APPEND OFFLINE_FILES "  '${name}',\n")
endforeach()

foreach(name ${PAGE_FILES})
  if(name STREQUAL "index.html" OR name STREQUAL "sw.js")
    configure_file(${PAGE_DIR}/${name} ${OUT}/${name} @ONLY)
  else()
    configure_file(${PAGE_DIR}/${name} ${OUT}/${name} COPYONLY)
  endif()
endforeach()

set(served ${offline_files} icon-512.png sw.js)
list(REMOVE_DUPLICATES served)
foreach(name ${served})
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${OUT}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${name}")
  endif()
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${OUT}/${name} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${name}")
    endif()
  endif()
endforeach()
