# Strict warnings on our own files only: the shared-code target also compiles
# JUCE's module sources, which keep JUCE's own flags.
set(GLINTCRAFT_STRICT_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wunreachable-code
    -Wzero-as-null-pointer-constant -Wno-ignored-qualifiers -Wno-missing-field-initializers)

function(glintcraft_strict_sources)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${GLINTCRAFT_STRICT_WARNINGS})
endfunction()
