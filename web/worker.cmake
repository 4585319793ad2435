# Writes FOLDER/sw.js from TEMPLATE: every file of the web build in FOLDER
# with its SHA-256, and the build's hash over them all, which names the
# worker's cache. Rewritten only when it changes.
# Usage: cmake -DFOLDER=build-web/web -DTEMPLATE=web/sw.js -P web/worker.cmake
file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(listed "")
set(all "")
foreach(name ${files})
    file(SHA256 ${FOLDER}/${name} hash)
    string(APPEND listed "    ['${name}', '${hash}'],\n")
    string(APPEND all "${name} ${hash}\n")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING ${build} 0 16 VIZIDEV_BUILD_HASH)
set(VIZIDEV_BUILD_FILES "${listed}")
configure_file(${TEMPLATE} ${FOLDER}/sw.js @ONLY)
