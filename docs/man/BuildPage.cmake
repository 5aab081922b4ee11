# cmake -DSOURCE=x.1.scd -DPAGE=out/x.1 -DSCDOC=scdoc -DVERSION=1.2.3 -P BuildPage.cmake
# Puts the version into the page's source and turns it into roff (PAGE).
file(READ "${SOURCE}" text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
file(WRITE "${PAGE}.scd" "${text}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${PAGE}.scd" OUTPUT_FILE "${PAGE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${PAGE}")
    message(FATAL_ERROR "scdoc failed on ${SOURCE}")
endif()
