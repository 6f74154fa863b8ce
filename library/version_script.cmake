# Makes a shared library's version script from its symbols file (libskerrow1.symbols,
# libskerrow-gl1.symbols), once the file and the headers agree: every function a public header of
# the library declares with SKR_API has a line under a release's node (SKERROW_1.0, SKERROW_1.1,
# ...), every function library/ marks SKR_PRIVATE has a line under SKERROW_PRIVATE in one of the
# two files, and every line names such a function. Otherwise the build stops here, saying which
# line to add. Run by the build as
#   cmake -DSYMBOLS=FILE -DOTHER_SYMBOLS=FILE -DHEADERS=H1;H2 -DPRIVATE_HEADERS=H1;H2
#         -DOUTPUT=FILE -P version_script.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/declared.cmake")

# The lines " NAME@NODE RELEASE ..." of a symbols file: <prefix>_NAMES and, for each,
# <prefix>_NODE_<NAME>; the nodes' own lines (" NODE@NODE ...") are left out.
function(read_symbols prefix file)
    file(STRINGS "${file}" lines REGEX "^ ")
    set(names "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^ ([A-Za-z_][A-Za-z0-9_.]*)@([A-Za-z0-9_.]+) ")
            message(FATAL_ERROR "${file}: cannot read the line '${line}'")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(node "${CMAKE_MATCH_2}")
        if(NOT node MATCHES "^SKERROW_([0-9]+\\.[0-9]+|PRIVATE)$")
            message(FATAL_ERROR "${file}: '${line}' names the node ${node}, which is no "
                "release's (SKERROW_1.1) and not SKERROW_PRIVATE")
        endif()
        if(name STREQUAL node)
            continue()
        endif()
        if(name IN_LIST names)
            message(FATAL_ERROR "${file}: ${name} has two lines")
        endif()
        list(APPEND names "${name}")
        set(${prefix}_NODE_${name} "${node}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_NAMES "${names}" PARENT_SCOPE)
endfunction()

foreach(var SYMBOLS OTHER_SYMBOLS HEADERS PRIVATE_HEADERS OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "version_script.cmake needs -D${var}")
    endif()
endforeach()
get_filename_component(symbols_name "${SYMBOLS}" NAME)
skerrow_declared(public SKR_API ${HEADERS})
skerrow_declared(private SKR_PRIVATE ${PRIVATE_HEADERS})
read_symbols(this "${SYMBOLS}")
read_symbols(other "${OTHER_SYMBOLS}")

set(faults "")
foreach(name IN LISTS public)
    if(NOT name IN_LIST this_NAMES)
        string(APPEND faults "\n  ${name} is declared with SKR_API but has no line: add"
            " ' ${name}@SKERROW_<release> <release>', the node of the release under way")
    elseif(this_NODE_${name} STREQUAL "SKERROW_PRIVATE")
        string(APPEND faults
            "\n  ${name} is declared with SKR_API but listed under SKERROW_PRIVATE")
    endif()
endforeach()
foreach(name IN LISTS private)
    if(NOT name IN_LIST this_NAMES AND NOT name IN_LIST other_NAMES)
        string(APPEND faults "\n  ${name} is marked SKR_PRIVATE but has no line here or in"
            " ${OTHER_SYMBOLS}: add ' ${name}@SKERROW_PRIVATE <release> 1' to the file of the"
            " library that defines it")
    endif()
endforeach()
foreach(name IN LISTS this_NAMES)
    if(this_NODE_${name} STREQUAL "SKERROW_PRIVATE")
        if(NOT name IN_LIST private)
            string(APPEND faults
                "\n  ${name}@SKERROW_PRIVATE: no private header marks it SKR_PRIVATE")
        endif()
    elseif(NOT name IN_LIST public)
        string(APPEND faults "\n  ${name}@${this_NODE_${name}}: no header of this library declares"
            " it with SKR_API")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "${SYMBOLS} does not list what the library exports:${faults}")
endif()

# The nodes in release order, each release's inheriting the one before; SKERROW_PRIVATE stands
# apart. Whatever no node names stays inside the library.
set(nodes "")
foreach(name IN LISTS this_NAMES)
    list(APPEND nodes "${this_NODE_${name}}")
endforeach()
list(REMOVE_DUPLICATES nodes)
list(SORT nodes COMPARE NATURAL)
set(script "/* The exports by version node, made from ${symbols_name}: edit that file. */\n")
set(previous "")
set(local "    local:\n        *;\n")
foreach(node IN LISTS nodes)
    set(names "")
    foreach(name IN LISTS this_NAMES)
        if(this_NODE_${name} STREQUAL node)
            list(APPEND names "${name}")
        endif()
    endforeach()
    list(SORT names)
    string(APPEND script "${node} {\n    global:\n")
    foreach(name IN LISTS names)
        string(APPEND script "        ${name};\n")
    endforeach()
    string(APPEND script "${local}}")
    set(local "")
    if(node STREQUAL "SKERROW_PRIVATE" OR previous STREQUAL "")
        string(APPEND script ";\n")
    else()
        string(APPEND script " ${previous};\n")
    endif()
    if(NOT node STREQUAL "SKERROW_PRIVATE")
        set(previous "${node}")
    endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
