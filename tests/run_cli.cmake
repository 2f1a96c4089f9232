# Runs orrindale-cli as a shell would, in a fresh WORK_DIR, and checks its exit
# status, that its output holds EXPECTED_OUTPUT, and which files it created.
#   PROGRAM, ARGS       the binary and its arguments; "@WORK_DIR@" in ARGS names
#                       the work folder
#   EMULATOR            what starts PROGRAM when it was cross-built, such as
#                       Wine (optional)
#   INPUT               a file copied into the work folder first (optional)
#   CREATES             a file the run must create in the work folder (optional)
#   CREATES_NOT         a file the run must not create there (optional)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
if(INPUT)
    file(COPY "${INPUT}" DESTINATION "${WORK_DIR}")
endif()

set(args)
foreach(arg IN LISTS ARGS)
    string(REPLACE "@WORK_DIR@" "${WORK_DIR}" arg "${arg}")
    list(APPEND args "${arg}")
endforeach()

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${args}
    RESULT_VARIABLE exit_status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(NOT exit_status EQUAL EXPECTED_EXIT)
    message(FATAL_ERROR "exit status ${exit_status}, expected ${EXPECTED_EXIT}\n${out}${err}")
endif()
string(FIND "${out}${err}" "${EXPECTED_OUTPUT}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "output lacks \"${EXPECTED_OUTPUT}\":\n${out}${err}")
endif()
if(CREATES AND NOT EXISTS "${WORK_DIR}/${CREATES}")
    message(FATAL_ERROR "\"${CREATES}\" was not written:\n${out}${err}")
endif()
if(CREATES_NOT AND EXISTS "${WORK_DIR}/${CREATES_NOT}")
    message(FATAL_ERROR "\"${CREATES_NOT}\" was written:\n${out}${err}")
endif()
