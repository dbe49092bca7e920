# Writes a program's man page from its --help text (run with cmake -P):
#   cmake -DPROGRAM=FILE -DNAME=NAME -DSUMMARY=TEXT -DVERSION=V -DOUTPUT=FILE [-DGROUPS=ON] -P ManPage.cmake
# With GROUPS, the help lists command groups ("Command groups:", one "  name  summary" line each)
# and the page adds each group's own --help.

function(help_of out)
    execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text ERROR_VARIABLE errors
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status}): ${errors}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text as lines of roff that print as they stand.
function(as_roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" title)
help_of(help)
as_roff(body "${help}")
string(CONCAT page ".\\\" Made from the output of ${NAME} --help at build time.\n"
         ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n"
         ".SH NAME\n${NAME} \\- ${SUMMARY}\n.SH DESCRIPTION\n${body}")
if(GROUPS)
    string(REGEX REPLACE ".*Command groups:\n" "" listing "${help}")
    string(REGEX MATCHALL "(^|\n)  [a-z]+  " entries "${listing}")
    foreach(entry IN LISTS entries)
        string(STRIP "${entry}" group)
        help_of(group_help ${group})
        as_roff(group_body "${group_help}")
        string(TOUPPER "${group}" group_title)
        string(APPEND page ".SH \"${title} ${group_title}\"\n${group_body}")
    endforeach()
endif()
file(WRITE "${OUTPUT}" "${page}")
