cmake_minimum_required(VERSION 3.25)
# Makes the site a host serves from the page's files (FROM, plain names):
#  - every file but index.html and manifest.webmanifest takes its content's
#    digest in its name (diedre.css -> diedre.<digest>.css), so that a host
#    may keep it a year: another content is another name;
#  - the references to them are rewritten: in index.html and the manifest to
#    every file, in the style sheets and scripts to the other files (the
#    core's loader names its .wasm, a style sheet its pictures, the page's
#    script the library's module, which imports the core's loader: each is
#    published after those it refers to);
#  - the service worker, sw.js, from TEMPLATE: it keeps index.html and what
#    the page loads (what index.html refers to, and what those style sheets
#    and scripts refer to; not the manifest's icons, fetched to install the
#    page), under a cache named by a digest of every file of the site and
#    of the worker's own code, so that any change of any file is a new
#    worker with a new cache;
#  - beside each compressible file, its .gz (GZIP -n -9: no name, no time)
#    and, when BROTLI is given, its .br, for hosts that serve them as they
#    are with a Content-Encoding;
#  - and nothing else: a file left in SITE by an earlier build is removed.
# The same files give the same bytes, whatever the files' times.
#   cmake -DFROM=folder -DSITE=folder -DTEMPLATE=sw.js.in [-DNAMES=a;b;...]
#         [-DGZIP=gzip] [-DBROTLI=brotli] -P service_worker.cmake
# NAMES are the files of FROM to publish (by default all of them).

foreach(var IN ITEMS FROM SITE TEMPLATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "service_worker.cmake: -D${var}= is required")
  endif()
  get_filename_component(${var} "${${var}}" ABSOLUTE)
endforeach()
if(NOT DEFINED NAMES)
  file(GLOB_RECURSE NAMES RELATIVE ${FROM} LIST_DIRECTORIES false ${FROM}/*)
endif()
list(SORT NAMES)
list(REMOVE_ITEM NAMES sw.js)
if(NOT "index.html" IN_LIST NAMES)
  message(FATAL_ERROR "service_worker.cmake: no index.html in ${FROM}")
endif()

# Three groups, each named before the next refers to it.
set(_plain index.html manifest.webmanifest)
set(_leaves "")
set(_middle "")
set(_last "")
foreach(name IN LISTS NAMES)
  if(NOT name MATCHES "^[A-Za-z0-9_@-][A-Za-z0-9_@./-]*$" OR name MATCHES "[.][.]")
    message(FATAL_ERROR "service_worker.cmake: a name a page cannot refer to as it is: ${name}")
  endif()
  if(name IN_LIST _plain)
    list(APPEND _last ${name})
  elseif(name MATCHES "[.](css|js)$")
    list(APPEND _middle ${name})
  else()
    list(APPEND _leaves ${name})
  endif()
endforeach()

# name.ext -> name.<16 hex digits>.ext, in the same folder.
function(_hashed name digest out)
  string(SUBSTRING ${digest} 0 16 short)
  if(name MATCHES "^(.*)([.][^./]+)$")
    set(${out} "${CMAKE_MATCH_1}.${short}${CMAKE_MATCH_2}" PARENT_SCOPE)
  else()
    set(${out} "${name}.${short}" PARENT_SCOPE)
  endif()
endfunction()

# The references in `text` to each of `names`, as attribute values, list
# items (srcset), url() and strings have them, rewritten to the published
# names; the names referred to are added to the list `refs`.
function(_rewrite text_var refs_var)
  set(text "${${text_var}}")
  set(refs "${${refs_var}}")
  foreach(name IN LISTS ARGN)
    string(REPLACE "." "[.]" pattern "${name}")
    set(pattern "([\"'(, ]|[\"'][.]/)${pattern}([\"') ,?#])")
    if(text MATCHES "${pattern}")
      list(APPEND refs ${name})
      string(REGEX REPLACE "${pattern}" "\\1${_published_${name}}\\2" text "${text}")
    endif()
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
  set(${refs_var} "${refs}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${SITE})
set(_outputs "")
set(_digests "")
foreach(name IN LISTS _leaves)
  file(SHA256 ${FROM}/${name} digest)
  _hashed(${name} ${digest} published)
  set(_published_${name} ${published})
  get_filename_component(dir ${SITE}/${published} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${FROM}/${name} ${SITE}/${published})
  list(APPEND _outputs ${published})
  string(APPEND _digests "${published} ${digest}\n")
endforeach()
# The style sheets and scripts in an order where each comes after those it
# refers to (a script may import another, which loads the core).
set(_ordered "")
set(_waiting ${_middle})
while(_waiting)
  set(_ready "")
  foreach(name IN LISTS _waiting)
    file(READ ${FROM}/${name} text)
    set(blocked FALSE)
    foreach(other IN LISTS _waiting)
      string(REPLACE "." "[.]" pattern "${other}")
      if(NOT other STREQUAL name AND text MATCHES "([\"'(, ]|[\"'][.]/)${pattern}([\"') ,?#])")
        set(blocked TRUE)
      endif()
    endforeach()
    if(NOT blocked)
      list(APPEND _ready ${name})
    endif()
  endforeach()
  if(NOT _ready)
    message(FATAL_ERROR "service_worker.cmake: scripts or style sheets that refer to each other: ${_waiting}")
  endif()
  list(APPEND _ordered ${_ready})
  list(REMOVE_ITEM _waiting ${_ready})
endwhile()
set(_middle ${_ordered})
set(_published_middle "")
foreach(group IN ITEMS _middle _last)
  foreach(name IN LISTS ${group})
    if(group STREQUAL "_middle")
      set(targets ${_leaves} ${_published_middle})
    else()
      set(targets ${_leaves} ${_middle})
    endif()
    file(READ ${FROM}/${name} text)
    set(_refers_${name} "")
    _rewrite(text _refers_${name} ${targets})
    string(SHA256 digest "${text}")
    if(group STREQUAL "_middle")
      _hashed(${name} ${digest} published)
    else()
      set(published ${name})
      # The plain names it refers to, kept as they are.
      foreach(other IN LISTS _plain)
        string(REPLACE "." "[.]" pattern "${other}")
        if(NOT other STREQUAL name AND text MATCHES "[\"'(, ]${pattern}[\"') ,?#]")
          list(APPEND _refers_${name} ${other})
        endif()
      endforeach()
    endif()
    set(_published_${name} ${published})
    if(group STREQUAL "_middle")
      list(APPEND _published_middle ${name})
    endif()
    get_filename_component(dir ${SITE}/${published} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${SITE}/${published} "${text}")
    list(APPEND _outputs ${published})
    string(APPEND _digests "${published} ${digest}\n")
  endforeach()
endforeach()

# What the worker keeps: index.html, and what it loads, but what the
# manifest alone refers to, and the pictures for screens of two device
# pixels per pixel (name@2x.png), which the worker keeps once a page has
# asked for them: every device would otherwise fetch them at the first visit.
set(_kept index.html)
set(_queue index.html)
while(_queue)
  list(POP_FRONT _queue name)
  if(name STREQUAL "manifest.webmanifest")
    continue()
  endif()
  foreach(other IN LISTS _refers_${name})
    if(other MATCHES "@2x[.][^./]+$")
      continue()
    endif()
    if(NOT other IN_LIST _kept)
      list(APPEND _kept ${other})
      list(APPEND _queue ${other})
    endif()
  endforeach()
endwhile()
set(_files "'./'")
foreach(name IN LISTS NAMES)  # in the order of the names, whatever the order found
  if(name IN_LIST _kept)
    string(APPEND _files ", '${_published_${name}}'")
  endif()
endforeach()

# The worker's own code too: a new worker is a new cache.
file(SHA256 ${TEMPLATE} _template)
string(APPEND _digests "sw.js.in ${_template}\n")
string(SHA256 _digest "${_digests}")
string(SUBSTRING ${_digest} 0 16 _digest)
file(READ ${TEMPLATE} _text)
string(REPLACE "@DIGEST@" "${_digest}" _text "${_text}")
string(REPLACE "@FILES@" "${_files}" _text "${_text}")
file(WRITE ${SITE}/sw.js "${_text}")
list(APPEND _outputs sw.js)

# The compressed copies.
set(_published ${_outputs})
foreach(name IN LISTS _published)
  if(NOT name MATCHES "[.](html|css|js|svg|webmanifest|wasm|json|txt)$")
    continue()
  endif()
  if(DEFINED GZIP AND GZIP)
    execute_process(COMMAND ${GZIP} -n -9 -c ${SITE}/${name} OUTPUT_FILE ${SITE}/${name}.gz RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "service_worker.cmake: ${GZIP} failed on ${name}")
    endif()
    list(APPEND _outputs ${name}.gz)
  endif()
  if(DEFINED BROTLI AND BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -c ${SITE}/${name} OUTPUT_FILE ${SITE}/${name}.br RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "service_worker.cmake: ${BROTLI} failed on ${name}")
    endif()
    list(APPEND _outputs ${name}.br)
  endif()
endforeach()

# Nothing from an earlier build.
file(GLOB_RECURSE _present RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
foreach(name IN LISTS _present)
  if(NOT name IN_LIST _outputs)
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()
