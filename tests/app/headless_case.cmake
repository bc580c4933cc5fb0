# Runs PATHWEAVE with ARGUMENTS ('|'-separated) and checks its exit status
# (STATUS) and what it printed to standard error (PATTERN, a regular
# expression over the text without its final line break).
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${PATHWEAVE} ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
string(REGEX REPLACE "\n$" "" errors "${errors}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; standard error:\n${errors}")
endif()
if(NOT errors MATCHES "${PATTERN}")
  message(FATAL_ERROR "standard error does not match '${PATTERN}':\n${errors}")
endif()
