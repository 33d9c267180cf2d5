# Writes the user guide (data/readme.md) as the RTF file that sits beside the program, so that the
# guide built into the program and readme.rtf come from one text.
#   cmake -DINPUT=readme.md -DOUTPUT=readme.rtf -P markdown_to_rtf.cmake
# The guide uses a small part of Markdown, and so does this script: "# " a title, "## " a
# heading, "- " a list item (its following lines indented), other lines paragraphs, a blank line
# between blocks, `text` in a fixed-pitch font. The text is plain ASCII.
cmake_minimum_required(VERSION 3.22)

file(READ "${INPUT}" text)
string(REPLACE "\r" "" text "${text}")
if(text MATCHES "[^\n -~]")
    message(FATAL_ERROR "${INPUT}: the guide must be plain ASCII text (no tabs, no accents)")
endif()

# Markdown this script does not write would show one way in the program and another in the RTF:
# stop instead.
if(text MATCHES "(^|\n)(###|[0-9]+\\. |[*+>] |```|\\|)" OR text MATCHES "\\*\\*|__|\\]\\(")
    message(FATAL_ERROR "${INPUT}: uses Markdown that readme.rtf cannot show (numbered or * "
                        "lists, quotes, code blocks, tables, bold, links); keep to titles, "
                        "headings, - lists, paragraphs and `code`")
endif()

# CMake lists are separated by semicolons and grouped by square brackets: those characters are
# set aside while the text is handled line by line.
string(ASCII 1 kSemicolon)
string(ASCII 2 kOpenBracket)
string(ASCII 3 kCloseBracket)
string(REPLACE ";" "${kSemicolon}" text "${text}")
string(REPLACE "[" "${kOpenBracket}" text "${text}")
string(REPLACE "]" "${kCloseBracket}" text "${text}")
# RTF's own special characters.
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "{" "\\{" text "${text}")
string(REPLACE "}" "\\}" text "${text}")

set(rtf "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier New;}}\n")
string(APPEND rtf "\\viewkind4\\uc1\\pard\\f0\\fs22\n")

set(kind "")
set(block "")
macro(flush_block)
    if(NOT kind STREQUAL "")
        string(REGEX REPLACE "`([^`]*)`" "{\\\\f1 \\1}" block "${block}")
        if(kind STREQUAL "title")
            string(APPEND rtf "\\pard\\sa200\\b\\fs32 ${block}\\b0\\fs22\\par\n")
        elseif(kind STREQUAL "heading")
            string(APPEND rtf "\\pard\\sb200\\sa100\\b\\fs26 ${block}\\b0\\fs22\\par\n")
        elseif(kind STREQUAL "item")
            string(APPEND rtf "\\pard\\li360\\fi-240\\sa60 \\bullet  ${block}\\par\n")
        else()
            string(APPEND rtf "\\pard\\sa120 ${block}\\par\n")
        endif()
    endif()
    set(kind "")
    set(block "")
endmacro()

string(REPLACE "\n" ";" lines "${text}")
foreach(line IN LISTS lines)
    if(line MATCHES "^ *$")
        flush_block()
    elseif(line MATCHES "^# (.*)$")
        set(match "${CMAKE_MATCH_1}") # flush_block's own matching overwrites CMAKE_MATCH_1
        flush_block()
        set(kind "title")
        set(block "${match}")
        flush_block()
    elseif(line MATCHES "^## (.*)$")
        set(match "${CMAKE_MATCH_1}")
        flush_block()
        set(kind "heading")
        set(block "${match}")
        flush_block()
    elseif(line MATCHES "^- (.*)$")
        set(match "${CMAKE_MATCH_1}")
        flush_block()
        set(kind "item")
        set(block "${match}")
    elseif(line MATCHES "^ +(.*)$" AND kind STREQUAL "item")
        string(APPEND block " ${CMAKE_MATCH_1}")
    elseif(kind STREQUAL "")
        set(kind "paragraph")
        set(block "${line}")
    else()
        string(APPEND block " ${line}")
    endif()
endforeach()
flush_block()
string(APPEND rtf "}\n")

string(REPLACE "${kSemicolon}" ";" rtf "${rtf}")
string(REPLACE "${kOpenBracket}" "[" rtf "${rtf}")
string(REPLACE "${kCloseBracket}" "]" rtf "${rtf}")
file(WRITE "${OUTPUT}.tmp" "${rtf}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
