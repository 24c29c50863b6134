# SPDX-License-Identifier: GPL-2.0-or-later
# Puts the page's own files beside the program in SITE (index.html, the
# manifest, the icons) and writes the offline copy's worker, sw.js, with
# the SHA-256 of every file the copy keeps. The build has written page.js,
# the page's modules, there before.
#   cmake -DPAGE=<page sources> -DICONS=<data/icons/hicolor> -DSITE=<site> -P site.cmake
# (the page's own icons are beside ICONS, in data/icons/web).
foreach(v PAGE ICONS SITE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "site.cmake needs -D${v}=")
  endif()
endforeach()

file(COPY_FILE ${PAGE}/index.html ${SITE}/index.html ONLY_IF_DIFFERENT)
file(COPY_FILE ${PAGE}/manifest.webmanifest ${SITE}/manifest.webmanifest ONLY_IF_DIFFERENT)
# (The page's modules are one file, page.js, which the build writes; a
# folder of them from an older build goes.)
file(REMOVE_RECURSE ${SITE}/modules)
file(MAKE_DIRECTORY ${SITE}/icons)
set(icons)
foreach(px 32 48 64 128 256)
  file(COPY_FILE ${ICONS}/${px}x${px}/apps/geodrill.png ${SITE}/icons/${px}.png ONLY_IF_DIFFERENT)
  list(APPEND icons icons/${px}.png)
endforeach()
# The page's own (an installed app's, a home screen's), beside the desktop's.
foreach(name 180 192 512 maskable-512)
  file(COPY_FILE ${ICONS}/../web/${name}.png ${SITE}/icons/${name}.png ONLY_IF_DIFFERENT)
  list(APPEND icons icons/${name}.png)
endforeach()

set(files index.html page.js geodrill.js geodrill.wasm geodrill.data voices.js manifest.webmanifest ${icons})
# The rest of the program, when the build splits it, and the pages beside
# the drill's that the build puts there (the guide, the class report) are
# kept too.
foreach(f geodrill.deferred.wasm guide.he.html report.html report.js)
  if(EXISTS ${SITE}/${f})
    list(APPEND files ${f})
  endif()
endforeach()
set(list "")
set(all "")
foreach(f ${files})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "site.cmake: ${SITE}/${f} is missing")
  endif()
  file(SHA256 ${SITE}/${f} sum)
  string(APPEND list "\n  { name: '${f}', sha256: '${sum}' },")
  string(APPEND all "${f}=${sum};")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)

file(READ ${PAGE}/sw.js worker)
string(REPLACE "/* FILES */ []" "[${list}\n]" worker "${worker}")
string(REPLACE "/* VERSION */ ''" "'${version}'" worker "${worker}")
file(WRITE ${SITE}/sw.js.new "${worker}")
file(COPY_FILE ${SITE}/sw.js.new ${SITE}/sw.js ONLY_IF_DIFFERENT)
file(REMOVE ${SITE}/sw.js.new)
