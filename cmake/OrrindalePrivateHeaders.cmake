# Each library shows other code the headers under its include/ alone. Its own
# tests, benchmarks and fuzzers may reach its private headers too, the ones
# beside its sources, which the library names in its ORRINDALE_PRIVATE_HEADERS
# property; nothing else does.
#
# orrindale_reach_private_headers(TARGET PRIVATE|PUBLIC LIBRARIES...) puts the
# private headers of LIBRARIES on TARGET's include path.
function(orrindale_reach_private_headers target scope)
    foreach(library IN LISTS ARGN)
        target_include_directories(${target} ${scope}
            "$<TARGET_PROPERTY:${library},ORRINDALE_PRIVATE_HEADERS>")
    endforeach()
endfunction()
