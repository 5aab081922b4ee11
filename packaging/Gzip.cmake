# cmake -DINPUT=file -DOUTPUT=file.gz -P Gzip.cmake
# Compresses the way Debian wants manual pages and changelogs: gzip -9, no name or time stamp,
# so that the same input always gives the same bytes.
execute_process(COMMAND gzip -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
