# The Python the tests run (the reference of texts' check, the reference
# host): the first python3 on PATH whose sqlite3 module has FTS5, which the
# reference host needs, else Debian's own /usr/bin/python3.
find_program(VORNIK_PATH_PYTHON3 NAMES python3)
set(VORNIK_TEST_PYTHON "")
foreach(candidate ${VORNIK_PATH_PYTHON3} /usr/bin/python3)
  if(NOT VORNIK_TEST_PYTHON AND EXISTS ${candidate})
    execute_process(
      COMMAND ${candidate} -c
        "import sqlite3; sqlite3.connect(':memory:').execute('create virtual table t using fts5(x)')"
      RESULT_VARIABLE fts5_missing OUTPUT_QUIET ERROR_QUIET)
    if(fts5_missing EQUAL 0)
      set(VORNIK_TEST_PYTHON ${candidate})
    endif()
  endif()
endforeach()
if(NOT VORNIK_TEST_PYTHON)
  message(FATAL_ERROR "No python3 whose sqlite3 has FTS5; scripts/setup installs Debian's python3")
endif()
