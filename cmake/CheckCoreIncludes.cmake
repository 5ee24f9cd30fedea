# Fails when a file of the core includes a Qt Widgets header by its module
# path, or a header of the windows or the ride, naming the file, the line
# and the include. SOURCES and HEADERS name files holding ;-lists: the core's
# files, and the headers above the core as an #include line names them.
# STAMP is touched when all is well.
file(READ ${SOURCES} sources)
file(READ ${HEADERS} headers)
set(names "")
foreach(header IN LISTS headers)
  string(REGEX REPLACE "([.+])" "\\\\\\1" header "${header}")
  list(APPEND names "${header}")
endforeach()
list(JOIN names "|" names)
set(refused "<QtWidgets[/>]")
if(names)
  string(APPEND refused "|\"(${names})\"")
endif()
set(include "^[ \t]*#[ \t]*include[ \t]*(${refused})")
set(found "")
foreach(source IN LISTS sources)
  file(READ ${source} text)
  # Most files include nothing refused: only those are read line by line.
  if(NOT text MATCHES "#[ \t]*include[ \t]*(${refused})")
    continue()
  endif()
  # CMake lists split at semicolons and bracket pairs; neither matters here.
  string(REGEX REPLACE "[][;]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${include}")
      string(STRIP "${line}" line)
      string(APPEND found "  ${source}:${number}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "A file of the core includes a header of the windows "
    "(kirevo_core links Qt Core and Gui only; see the rules in CMakeLists.txt):\n${found}")
endif()
file(TOUCH ${STAMP})
