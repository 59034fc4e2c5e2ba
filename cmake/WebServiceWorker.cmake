# Writes SITE/sw.js from TEMPLATE: the package's version is the hash of every
# file it caches (FILES, comma-separated paths under SITE), so the worker
# changes, and takes over, exactly when the package does.
string(REPLACE "," ";" files "${FILES}")
set(digest "")
set(BUSGAME_WEB_FILES "'./'")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND digest "${file}=${hash}\n")
  string(APPEND BUSGAME_WEB_FILES ", '${file}'")
endforeach()
string(SHA256 BUSGAME_WEB_VERSION "${digest}")
string(SUBSTRING ${BUSGAME_WEB_VERSION} 0 16 BUSGAME_WEB_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
