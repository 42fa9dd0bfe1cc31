# Builds one SQLite database from SQL files: cmake -DSQLITE3=... -DOUTPUT=... -DSQL_FILES=a;b -P this
# The file is written under a temporary name and renamed, so a failed build never leaves half a
# database where the program would open it.
if(NOT SQLITE3 OR NOT OUTPUT OR NOT SQL_FILES)
    message(FATAL_ERROR "BuildDatabase.cmake needs SQLITE3, OUTPUT and SQL_FILES")
endif()
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}")
foreach(sql IN LISTS SQL_FILES)
    execute_process(COMMAND "${SQLITE3}" -bail "${partial}" ".read '${sql}'"
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        file(REMOVE "${partial}")
        message(FATAL_ERROR "Building ${OUTPUT} from ${sql} failed: ${error}")
    endif()
endforeach()
file(RENAME "${partial}" "${OUTPUT}")
