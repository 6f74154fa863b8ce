# skerrow_declared(<out> <marker> <header>...): the functions the headers mark with marker
# (SKR_API, SKR_PRIVATE) as their declaration's first word, in the headers' order. Shared by the
# version scripts' check (version_script.cmake) and the manual pages' links (packaging/).
function(skerrow_declared out marker)
    set(names "")
    foreach(header IN LISTS ARGN)
        file(STRINGS "${header}" lines REGEX "^${marker} ")
        foreach(line IN LISTS lines)
            if(line MATCHES "^${marker} [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\\(")
                list(APPEND names "${CMAKE_MATCH_1}")
            elseif(line MATCHES "^${marker} ")
                message(FATAL_ERROR "${header}: no function's name in '${line}'")
            endif()
        endforeach()
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()
