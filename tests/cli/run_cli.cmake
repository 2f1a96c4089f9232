# Runs orrindale-cli with ARGS in a fresh WORK_DIR and checks its exit status
# and that its output holds EXPECTED_OUTPUT. "@WORK_DIR@" in ARGS names the work
# folder; "@EXAMPLE@" names a copy of the example list in it.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${EXAMPLE}" DESTINATION "${WORK_DIR}")
get_filename_component(example_name "${EXAMPLE}" NAME)

set(args)
foreach(arg IN LISTS ARGS)
    string(REPLACE "@WORK_DIR@" "${WORK_DIR}" arg "${arg}")
    string(REPLACE "@EXAMPLE@" "${WORK_DIR}/${example_name}" arg "${arg}")
    list(APPEND args "${arg}")
endforeach()

execute_process(COMMAND "${PROGRAM}" ${args}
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
