# Runs "orrindale-cli convert FILE" in a fresh WORK_DIR holding a copy of
# RESULTS, and checks the exit status, that the output holds EXPECTED_OUTPUT,
# and whether "Tin Match Results.xlsx" appeared. "@WORK_DIR@" in FILE names the
# work folder.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${RESULTS}" DESTINATION "${WORK_DIR}")
string(REPLACE "@WORK_DIR@" "${WORK_DIR}" file "${FILE}")

execute_process(COMMAND "${PROGRAM}" convert "${file}"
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
if(EXPECT_WORKBOOK AND NOT EXISTS "${WORK_DIR}/Tin Match Results.xlsx")
    message(FATAL_ERROR "no workbook was written:\n${out}${err}")
endif()
if(NOT EXPECT_WORKBOOK AND EXISTS "${WORK_DIR}/Tin Match Results.xlsx")
    message(FATAL_ERROR "a workbook was written:\n${out}${err}")
endif()
