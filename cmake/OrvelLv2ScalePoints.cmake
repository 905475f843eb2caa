# Run as a script after JUCE has written the LV2 bundle's dsp.ttl:
#   cmake -DTTL_FILE=<dsp.ttl> -P OrvelLv2ScalePoints.cmake
# JUCE 7.0.5 writes the scale points of a choice parameter as normalised values
# (0, 0.5, 1) beside its plain range (0 to 2), so hosts map the choice names to the
# wrong values. A choice's plain values are its indices: this writes those instead.
file(READ "${TTL_FILE}" ttl)
# Characters with a meaning in CMake lists are hidden while the text is cut up.
string(REPLACE ";" "@SEMICOLON@" ttl "${ttl}")
string(REPLACE "[" "@OPEN@" ttl "${ttl}")
string(REPLACE "]" "@CLOSE@" ttl "${ttl}")
string(REPLACE "\n\n" ";" blocks "${ttl}")
set(result "")

foreach(block IN LISTS blocks)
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
