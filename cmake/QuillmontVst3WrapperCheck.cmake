# The one JUCE VST3 wrapper that QuillmontVst3Client.cmake knows how to patch: JUCE 7.0.5's, as
# Debian ships it (juce-modules-source 7.0.5+ds-1). quillmont_check_vst3_wrapper(path) stops the
# configure unless the file at `path` is that file byte for byte.
#
# Also a script, so that a test can show the check refusing an edited copy without a whole configure:
#   cmake -DQUILLMONT_VST3_WRAPPER=path -P cmake/QuillmontVst3WrapperCheck.cmake

set(QUILLMONT_VST3_WRAPPER_SHA256 "394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9")

function(quillmont_check_vst3_wrapper wrapper)
    if(NOT EXISTS "${wrapper}")
        message(FATAL_ERROR "JUCE's VST3 wrapper is missing: ${wrapper}")
    endif()

    file(SHA256 "${wrapper}" found)

    if(NOT found STREQUAL QUILLMONT_VST3_WRAPPER_SHA256)
        message(FATAL_ERROR
            "JUCE's VST3 wrapper is not the JUCE 7.0.5 file that cmake/QuillmontVst3Client.cmake patches:\n"
            "  ${wrapper}\n"
            "  SHA-256 ${found}, expected ${QUILLMONT_VST3_WRAPPER_SHA256}.\n"
            "Build with Debian's juce-modules-source 7.0.5 (scripts/setup-deps.sh installs it). For another "
            "JUCE, port each block that QuillmontVst3Client.cmake replaces to the new wrapper, then set "
            "QUILLMONT_VST3_WRAPPER_SHA256 in cmake/QuillmontVst3WrapperCheck.cmake to the new file's.")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    quillmont_check_vst3_wrapper("${QUILLMONT_VST3_WRAPPER}")
    message(STATUS "JUCE's VST3 wrapper is the one this project patches: ${QUILLMONT_VST3_WRAPPER}")
endif()
