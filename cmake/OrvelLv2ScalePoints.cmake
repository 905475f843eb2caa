# Run as a script after JUCE has written the LV2 bundle's dsp.ttl:
#   cmake -DTTL_FILE=<dsp.ttl> -DUNITS_TOOL=<orvel-lv2-units> -P OrvelLv2ScalePoints.cmake
# JUCE 7.0.5 writes the scale points of a choice parameter as normalised values
# (0, 0.5, 1) beside its plain range (0 to 2), so hosts map the choice names to the
# wrong values. A choice's plain values are its indices: this writes those instead.
# It also gives the parameters their units, names the plug-in's class, and drops the
# empty maintainer mail address (an empty <> resolves to the file's own URL).
file(READ "${TTL_FILE}" ttl)

# Parameter ID -> LV2 unit, from the parameter table ("ID unit" a line); parameters
# without a unit are not listed.
execute_process(COMMAND "${UNITS_TOOL}" OUTPUT_VARIABLE unit_lines RESULT_VARIABLE units_result)
if(NOT units_result EQUAL 0)
    message(FATAL_ERROR "${UNITS_TOOL} failed: ${units_result}")
endif()
string(REPLACE "\n" ";" unit_lines "${unit_lines}")
foreach(line IN LISTS unit_lines)
    if(line MATCHES "^([A-Za-z]+) ([a-z]+)$")
        set(orvel_units_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
endforeach()

string(REGEX REPLACE "\n[ \t]*foaf:mbox <> ;" "" ttl "${ttl}")
# The control ports carry the units too.
foreach(line IN LISTS unit_lines)
    if(line MATCHES "^([A-Za-z]+) ([a-z]+)$")
        string(REPLACE "\t\tlv2:symbol \"${CMAKE_MATCH_1}\" ;\n" "\t\tlv2:symbol \"${CMAKE_MATCH_1}\" ;\n\t\tunits:unit units:${CMAKE_MATCH_2} ;\n"
               ttl "${ttl}")
    endif()
endforeach()
string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin, lv2:ModulatorPlugin ;" ttl "${ttl}")
# Characters with a meaning in CMake lists are hidden while the text is cut up.
string(REPLACE ";" "@SEMICOLON@" ttl "${ttl}")
string(REPLACE "[" "@OPEN@" ttl "${ttl}")
string(REPLACE "]" "@CLOSE@" ttl "${ttl}")
string(REPLACE "\n\n" ";" blocks "${ttl}")
set(result "")

foreach(block IN LISTS blocks)
    # CMAKE_MATCH_1 holds the last match's group, so the ID is matched last.
    if(NOT block MATCHES "units:unit" AND block MATCHES "^plug:([A-Za-z]+)\n\ta lv2:Parameter @SEMICOLON@")
        set(unit "${orvel_units_${CMAKE_MATCH_1}}")

        if(unit)
            string(REPLACE "\ta lv2:Parameter @SEMICOLON@" "\ta lv2:Parameter @SEMICOLON@\n\tunits:unit units:${unit} @SEMICOLON@"
                   block "${block}")
        endif()
    endif()

    if(block MATCHES "lv2:enumeration" AND block MATCHES "lv2:minimum (-?[0-9]+)[ \t]*@SEMICOLON@"
       AND NOT block MATCHES "lv2:minimum 0\\.0")
        set(minimum ${CMAKE_MATCH_1})
        string(REPLACE "rdf:value " ";" pieces "${block}")
        list(POP_FRONT pieces rewritten)
        set(index 0)

        foreach(piece IN LISTS pieces)
            math(EXPR plain "${minimum} + ${index}")
            string(REGEX REPLACE "^[-0-9.e]+" "${plain}" piece "${piece}")
            string(APPEND rewritten "rdf:value ${piece}")
            math(EXPR index "${index} + 1")
        endforeach()

        set(block "${rewritten}")
    endif()

    list(APPEND result "${block}")
endforeach()

list(JOIN result "\n\n" ttl)
string(REPLACE "@SEMICOLON@" ";" ttl "${ttl}")
string(REPLACE "@OPEN@" "[" ttl "${ttl}")
string(REPLACE "@CLOSE@" "]" ttl "${ttl}")
file(WRITE "${TTL_FILE}" "${ttl}")
