cmake_minimum_required(VERSION 3.25)
# Writes the service worker (sw.js.in) with the list of the files it keeps
# (KEPT) and a digest of the bytes of all the page's files (FILES), so that
# every new build of the page is a new cache.
#   cmake -DSITE=folder -DFILES=a;b;... -DKEPT=a;... -DTEMPLATE=sw.js.in -DOUT=sw.js -P service_worker.cmake
set(_all "")
set(_list "'./'")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} _one)
  string(APPEND _all "${name} ${_one}\n")
endforeach()
foreach(name IN LISTS KEPT)
  string(APPEND _list ", '${name}'")
endforeach()
string(SHA256 _digest "${_all}")
string(SUBSTRING ${_digest} 0 16 DIGEST)
set(FILES_LIST "${_list}")
file(READ ${TEMPLATE} _text)
string(REPLACE "@DIGEST@" "${DIGEST}" _text "${_text}")
string(REPLACE "@FILES@" "${FILES_LIST}" _text "${_text}")
file(WRITE ${OUT}.new "${_text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
