# Sanitizer trees. The flags go on everything, JUCE's modules included: the
# thread sanitizer reports false races in code it did not instrument, and the
# address sanitizer finds overruns in JUCE's code only when JUCE is built with it.
set(GLINTCRAFT_SANITIZER "" CACHE STRING "Build the tests with a sanitizer: address (with undefined), thread or realtime")
set_property(CACHE GLINTCRAFT_SANITIZER PROPERTY STRINGS "" address thread realtime)
option(GLINTCRAFT_BUILD_FUZZER "Build the libFuzzer target for saved states (clang, address sanitizer tree)" OFF)

if(GLINTCRAFT_SANITIZER STREQUAL "")
    if(GLINTCRAFT_BUILD_FUZZER)
        message(FATAL_ERROR "GLINTCRAFT_BUILD_FUZZER needs GLINTCRAFT_SANITIZER=address")
    endif()
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "Sanitizer trees are built with clang (scripts/sanitize sets clang-22)")
endif()

if(GLINTCRAFT_SANITIZER STREQUAL "address")
    set(glintcraft_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    if(GLINTCRAFT_BUILD_FUZZER)
        # Coverage for libFuzzer in the same tree, so the fuzzer and the tests
        # share one instrumented build of JUCE and the engine.
        list(APPEND glintcraft_sanitizer_flags -fsanitize=fuzzer-no-link)
    endif()
elseif(GLINTCRAFT_SANITIZER STREQUAL "thread")
    set(glintcraft_sanitizer_flags -fsanitize=thread)
    # The static thread-sanitizer runtime defines operator new and delete, which
    # the test binary's allocation counter replaces; with the shared runtime the
    # test binary's definitions win, as they do in every other tree.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE glintcraft_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan "-Wl,-rpath,${glintcraft_runtime_dir}")
elseif(GLINTCRAFT_SANITIZER STREQUAL "realtime")
    # Only functions marked GLINTCRAFT_NONBLOCKING are checked: everything they
    # call, down to libc, must not allocate, lock or block.
    set(glintcraft_sanitizer_flags -fsanitize=realtime)
else()
    message(FATAL_ERROR "GLINTCRAFT_SANITIZER must be address, thread or realtime, not '${GLINTCRAFT_SANITIZER}'")
endif()

# JUCE 8.0.6 declares an AudioPluginInstance constructor template that no code
# instantiates and whose body clang 22 now checks, and rejects, at its
# definition. Parsing template bodies only when they are instantiated lets the
# unchanged JUCE headers compile.
add_compile_options(${glintcraft_sanitizer_flags} -fno-omit-frame-pointer -g -fdelayed-template-parsing)
add_link_options(${glintcraft_sanitizer_flags})
