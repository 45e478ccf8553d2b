# The framework's recommended warning flags, as errors, on the project's own sources only. JUCE's
# module sources are compiled inside the same targets, so the flags go on our source files rather
# than on the targets.
option(QUILLMONT_WERROR "Treat warnings in the project's own sources as errors" ON)

get_target_property(QUILLMONT_WARNING_FLAGS juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
if(QUILLMONT_WERROR)
    list(APPEND QUILLMONT_WARNING_FLAGS -Werror)
endif()

function(quillmont_project_sources)
    set_source_files_properties(${ARGN}
        PROPERTIES COMPILE_OPTIONS "${QUILLMONT_WARNING_FLAGS}")
endfunction()

# Exports a JUCE static library's configuration to everything that links it, so that every target
# sees the same JUCE switches without compiling the modules a second time.
function(quillmont_export_juce_config target)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
endfunction()
