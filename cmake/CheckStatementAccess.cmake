# Run as a test: cmake -DROOT=<source dir> -P CheckStatementAccess.cmake
# Statements belong to the store functions of db/: only db/, the tests and the benchmarks reach
# a connection set's query or make queries of their own (platform/ defines them). Fails naming
# every other source file that does.
file(GLOB top LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
set(offenders "")
foreach(dir ${top})
  if(NOT IS_DIRECTORY ${ROOT}/${dir} OR dir MATCHES "^(db|tests|bench|\\..*)$"
     OR EXISTS ${ROOT}/${dir}/CMakeCache.txt)
    continue()
  endif()
  set(pattern "StatementAccess|FbQuery")
  if(dir STREQUAL "platform")
    set(pattern "StatementAccess")
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
  foreach(file ${sources})
    file(STRINGS ${file} hits REGEX "${pattern}")
    if(hits)
      list(APPEND offenders ${file})
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "SQL outside db/: call (or add) a store function of db/ instead, in\n  ${text}")
endif()
