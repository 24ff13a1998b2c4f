# cmake -DDIR=<folder> -P WindowSeesOnlyCourse.cmake
# The window reaches the store only through the open course: no file under DIR (src/ui) includes a
# header of the store library ("records/...") or names anything of it (records::). Fails naming
# each file and line that does, and also when DIR holds no sources at all (a wrong folder would
# otherwise pass unseen).

if(NOT DIR OR NOT IS_DIRECTORY "${DIR}")
  message(FATAL_ERROR "No folder to check: DIR=\"${DIR}\"")
endif()
file(GLOB_RECURSE sources "${DIR}/*.h" "${DIR}/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "No sources under ${DIR}")
endif()

set(offences "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]records/" OR line MATCHES "(^|[^A-Za-z0-9_])records::")
      file(RELATIVE_PATH shown "${DIR}" "${source}")
      string(APPEND offences "\n  ${shown}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "The window reaches the store directly; it should go through the open course "
                      "(src/course):${offences}")
endif()
