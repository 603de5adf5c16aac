# Writes a program's manual page from its own --help (and --version), so that
# the page cannot drift from the program. Run as a script:
#
#   cmake -DPROGRAM=<built program> -DNAME=<installed name> -DSUMMARY=<one line>
#         -DVERSION=<project version> -DOUTPUT=<page.1> [-DEXTRA=<roff file>]
#         [-DDESCRIPTION=<roff file>] [-DOPTIONS=<roff file>]
#         [-DSEE_ALSO=<name;name>] [-DGZIP=<gzip>] -P manpage.cmake
#
# EXTRA is appended as further sections. DESCRIPTION replaces the description
# that --help gives, for a program whose help cannot say more. OPTIONS holds
# longer texts for some of the options --help lists: each text starts with a
# roff comment line naming the option's long name (.\" --name); an option that
# --help does not list is an error, so the page cannot describe options the
# program lacks.
#
# With GZIP it also writes <page.1>.gz the way Debian wants it (best
# compression, no name or time stamp inside).

cmake_minimum_required(VERSION 3.16)

foreach(var PROGRAM NAME SUMMARY VERSION OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "manpage.cmake: ${var} is not set")
    endif()
endforeach()

# The controller is a GUI program; its help needs no display this way.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{QT_LOGGING_RULES} "qt.qpa.*=false")
# In a sanitized build, what the toolkit leaves at exit is not this script's concern.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")

function(run_program option out_var)
    execute_process(COMMAND "${PROGRAM}" ${option}
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NAME} ${option} failed (${result}): ${errors}")
    endif()
    set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

# Text as roff shows it literally: backslashes, and control characters at the
# start of a line.
function(roff_text text out_var)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Option names in bold with real minus signs, value names in italics.
function(roff_names names out_var)
    roff_text("${names}" names)
    string(REPLACE "-" "\\-" names "${names}")
    string(REGEX REPLACE "(<[^>]*>)" "\\\\fI\\1\\\\fB" names "${names}")
    set(${out_var} "\\fB${names}\\fR" PARENT_SCOPE)
endfunction()

# Ends the description's indented text, if it is in some.
macro(end_preformatted)
    if(preformatted)
        string(APPEND description ".fi\n")
        set(preformatted OFF)
    endif()
endmacro()

# The contents of an optional roff file, without its comment lines.
function(read_roff file out_var)
    file(READ "${file}" text)
    string(REGEX REPLACE "(^|\n)\\.\\\\\"[^\n]*" "" text "${text}")
    string(REGEX REPLACE "^\n+" "" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "-" "\\-" roffName "${NAME}")

# Longer option texts, by long name: the lines after each ".\" --name" line.
set(optionNames "")
if(DEFINED OPTIONS AND NOT OPTIONS STREQUAL "")
    file(READ "${OPTIONS}" optionsText)
    string(REPLACE ";" "@SEMICOLON@" optionsText "${optionsText}")
    string(REPLACE "[" "@OPEN@" optionsText "${optionsText}")
    string(REPLACE "]" "@CLOSE@" optionsText "${optionsText}")
    string(REGEX REPLACE "\n$" "" optionsText "${optionsText}")
    string(REPLACE "\n" ";" optionLines "${optionsText}")
    set(current "")
    foreach(line IN LISTS optionLines)
        string(REPLACE "@SEMICOLON@" ";" line "${line}")
        string(REPLACE "@OPEN@" "[" line "${line}")
        string(REPLACE "@CLOSE@" "]" line "${line}")
        if(line MATCHES "^\\.\\\\\" (--[a-z][a-z-]*)$")
            set(current "${CMAKE_MATCH_1}")
            list(APPEND optionNames "${current}")
            set(optionText_${current} "")
        elseif(line MATCHES "^\\.\\\\\"")
            # A comment.
        elseif(NOT current STREQUAL "")
            string(APPEND optionText_${current} "${line}\n")
        endif()
    endforeach()
endif()
set(describedOptions "")

run_program(--help help)

# Split into lines; semicolons and brackets would confuse CMake's lists.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "[" "@OPEN@" help "${help}")
string(REPLACE "]" "@CLOSE@" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(synopsis "")
set(description "")
set(sections "")
set(state usage)
set(preformatted OFF)
set(prose OFF)
set(replaced OFF)
set(hasVersionOption OFF)
foreach(line IN LISTS lines)
    string(REPLACE "@SEMICOLON@" ";" line "${line}")
    string(REPLACE "@OPEN@" "[" line "${line}")
    string(REPLACE "@CLOSE@" "]" line "${line}")
    if(state STREQUAL "usage")
        # "Usage: <path as started> [options] ..."
        if(NOT line MATCHES "^Usage: [^ ]+(.*)$")
            message(FATAL_ERROR "${NAME} --help does not start with a usage line: ${line}")
        endif()
        string(STRIP "${CMAKE_MATCH_1}" arguments)
        roff_text("${arguments}" arguments)
        set(synopsis ".B ${roffName}\n${arguments}\n")
        set(state description)
    elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
        # "Options:", "Arguments:" and the like start a list of entries.
        end_preformatted()
        string(TOUPPER "${CMAKE_MATCH_1}" title)
        string(APPEND sections ".SH ${title}\n")
        set(state entries)
    elseif(state STREQUAL "description")
        if(line STREQUAL "")
            end_preformatted()
            string(APPEND description ".PP\n")
        elseif(line MATCHES "^ ")
            # Indented text (a table, an example) keeps its lines.
            if(NOT preformatted)
                string(APPEND description ".nf\n")
                set(preformatted ON)
            endif()
            roff_text("${line}" text)
            string(APPEND description "${text}\n")
        else()
            end_preformatted()
            roff_text("${line}" text)
            string(APPEND description "${text}\n")
        endif()
    elseif(line STREQUAL "")
        # Between two lists, or paragraphs.
        set(prose OFF)
    elseif(line MATCHES "^  (    --[^ ]+( [^ ]+)*|[^ ]+( [^ ]+)*)(  +(.*))?$")
        # An entry: its names (single spaces between words), then its text. A
        # long option without a short one may sit where the long names of the
        # others start.
        string(STRIP "${CMAKE_MATCH_1}" names)
        set(text "${CMAKE_MATCH_5}")
        if(names MATCHES "(^|, )--version$")
            set(hasVersionOption ON)
        endif()
        set(longName "")
        if(names MATCHES "(^|, )(--[a-z][a-z-]*)")
            set(longName "${CMAKE_MATCH_2}")
        endif()
        roff_names("${names}" names)
        if(NOT longName STREQUAL "" AND longName IN_LIST optionNames)
            # The page's own text; the help's wrapped lines are left out.
            string(APPEND sections ".TP\n${names}\n${optionText_${longName}}")
            list(APPEND describedOptions "${longName}")
            set(replaced ON)
        else()
            roff_text("${text}" text)
            string(APPEND sections ".TP\n${names}\n${text}\n")
            set(replaced OFF)
        endif()
        set(prose OFF)
    elseif(line MATCHES "^   +([^ ].*)$")
        # A description wrapped onto the next line.
        if(NOT replaced)
            roff_text("${CMAKE_MATCH_1}" text)
            string(APPEND sections "${text}\n")
        endif()
    else()
        # Any other text under a list, as a paragraph of its own.
        string(STRIP "${line}" text)
        roff_text("${text}" text)
        if(NOT prose)
            string(APPEND sections ".PP\n")
            set(prose ON)
        endif()
        string(APPEND sections "${text}\n")
    endif()
endforeach()
end_preformatted()
string(REGEX REPLACE "(\\.PP\n)+$" "" description "${description}")

foreach(option IN LISTS optionNames)
    if(NOT option IN_LIST describedOptions)
        message(FATAL_ERROR "${OPTIONS} describes ${option}, which ${NAME} --help does not list")
    endif()
endforeach()
if(DEFINED DESCRIPTION AND NOT DESCRIPTION STREQUAL "")
    read_roff("${DESCRIPTION}" description)
endif()

# A program with a version option must say the project's version.
if(hasVersionOption)
    run_program(--version versionText)
    string(STRIP "${versionText}" versionText)
    if(NOT versionText MATCHES " ${VERSION}$")
        message(FATAL_ERROR "${NAME} --version says \"${versionText}\", the project's version is ${VERSION}")
    endif()
endif()

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" title "${title}")
roff_text("${SUMMARY}" summary)
set(page ".TH ${title} 1 \"\" \"${roffName} ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${roffName} \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n${synopsis}")
if(NOT description STREQUAL "")
    string(APPEND page ".SH DESCRIPTION\n${description}")
endif()
string(APPEND page "${sections}")
if(DEFINED EXTRA AND NOT EXTRA STREQUAL "")
    read_roff("${EXTRA}" extraText)
    string(APPEND page "${extraText}")
endif()
if(SEE_ALSO)
    string(APPEND page ".SH SEE ALSO\n")
    list(LENGTH SEE_ALSO count)
    set(index 0)
    foreach(other IN LISTS SEE_ALSO)
        math(EXPR index "${index} + 1")
        string(REPLACE "-" "\\-" other "${other}")
        if(index LESS count)
            string(APPEND page ".BR ${other} (1),\n")
        else()
            string(APPEND page ".BR ${other} (1)\n")
        endif()
    endforeach()
endif()

file(WRITE "${OUTPUT}" "${page}")
if(GZIP)
    execute_process(COMMAND "${GZIP}" -9 -n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${OUTPUT}")
    endif()
endif()
