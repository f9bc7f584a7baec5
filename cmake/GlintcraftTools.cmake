# A command-line or windowed tool of ours: built from SOURCES with our strict
# warnings, named OUTPUT_NAME on disk, and linked against the shared code,
# whose include directories (JUCE's modules, BinaryData) it sees as the
# format wrappers do.
function(glintcraft_add_tool target output_name)
    set(sources ${ARGN})
    add_executable(${target} ${sources})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name})
    glintcraft_strict_sources(${sources})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Glintcraft,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Glintcraft)
endfunction()
