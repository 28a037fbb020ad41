# Writes PAGE_DIR/sw.js: the page's files with a hash of each, then the worker's code. A
# rebuilt file changes the hash, and so the worker, which the browser then installs anew.
set(entries "")
foreach(name IN LISTS FILES)
  file(SHA256 ${PAGE_DIR}/${name} hash)
  string(SUBSTRING ${hash} 0 16 hash)
  string(APPEND entries "  '${name}': '${hash}',\n")
endforeach()
file(READ ${TEMPLATE} code)
file(WRITE ${PAGE_DIR}/sw.js "'use strict';\n// The page's files and a hash of each.\nconst kFiles = {\n${entries}};\n${code}")
