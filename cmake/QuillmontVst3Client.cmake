# JUCE's VST3 client with one change: the editor view's size check asks the editor's constrainer.
#
# A VST3 host asks the view whether a size is acceptable (IPlugView::checkSizeConstraint) and then
# applies the answer (onSize). JUCE 7.0.5 answers from the constrainer's limits and fixed aspect
# ratio alone, in single precision with the height rounded up, and never calls the constrainer
# itself: an editor whose sizes follow a rule of their own (ProductEditor: the height rounded to
# the nearest pixel, the height leading when only the height changed) then answers sizes it does
# not keep, and the host hears of a second resize right after its own. Here the check hands the
# proposed size to ComponentBoundsConstrainer::checkBounds, as a drag of the editor's own resizer
# corner does, so the answer is the size the editor keeps.
#
# The client is compiled from a copy of JUCE's wrapper made at configure time, with that one block
# replaced; configuring fails when the block is not where JUCE 7.0.5 has it.

get_target_property(quillmont_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(quillmont_vst3_client_dir "${quillmont_juce_modules}/juce_audio_plugin_client")
set(quillmont_vst3_wrapper "${quillmont_vst3_client_dir}/VST3/juce_VST3_Wrapper.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${quillmont_vst3_wrapper}")

file(READ "${quillmont_vst3_wrapper}" quillmont_wrapper_source)

# The replaced block: from the limits read in checkSizeConstraint to the rectangle it answers.
set(quillmont_block_start "auto minW = (float) constrainer->getMinimumWidth();")
set(quillmont_block_end ".getSmallestIntegerContainer();")

string(FIND "${quillmont_wrapper_source}" "${quillmont_block_start}" quillmont_start)
string(FIND "${quillmont_wrapper_source}" "${quillmont_block_start}" quillmont_last_start REVERSE)

if(quillmont_start EQUAL -1 OR NOT quillmont_start EQUAL quillmont_last_start)
    message(FATAL_ERROR "JUCE's VST3 wrapper has no single size check where 7.0.5 has it: ${quillmont_vst3_wrapper}")
endif()

string(SUBSTRING "${quillmont_wrapper_source}" 0 ${quillmont_start} quillmont_before)
string(SUBSTRING "${quillmont_wrapper_source}" ${quillmont_start} -1 quillmont_rest)
string(FIND "${quillmont_rest}" "${quillmont_block_end}" quillmont_end)

if(quillmont_end EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 wrapper: the size check's answer is not where 7.0.5 has it: ${quillmont_vst3_wrapper}")
endif()

string(LENGTH "${quillmont_block_end}" quillmont_end_length)
math(EXPR quillmont_after_start "${quillmont_end} + ${quillmont_end_length}")
string(SUBSTRING "${quillmont_rest}" ${quillmont_after_start} -1 quillmont_after)

# Before the block, editorBounds holds the proposed size in the editor's coordinates; after it,
# constrainedRect must hold the answer in the wrapper component's coordinates. A side that the
# proposal changes counts as the side being dragged.
set(quillmont_block [=[// Quillmont: the editor's constrainer answers, as it does for the editor's own resizer.
                        const auto currentBounds = editor->getBounds();
                        auto proposedBounds = currentBounds.withSize (roundToInt (editorBounds.getWidth()),
                                                                      roundToInt (editorBounds.getHeight()));
                        constrainer->checkBounds (proposedBounds, currentBounds, {},
                                                  false, false,
                                                  proposedBounds.getHeight() != currentBounds.getHeight(),
                                                  proposedBounds.getWidth() != currentBounds.getWidth());

                        auto constrainedRect = component->getLocalArea (editor, proposedBounds.withZeroOrigin().toFloat())
                                                   .getSmallestIntegerContainer();]=])

set(quillmont_patched_source "${quillmont_before}${quillmont_block}${quillmont_after}")

# The copy lives outside JUCE's folder: its includes relative to the wrapper point back there.
string(REPLACE "#include \"../utility/" "#include \"${quillmont_vst3_client_dir}/utility/"
    quillmont_patched_source "${quillmont_patched_source}")

set(quillmont_patched_wrapper "${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp")
file(WRITE "${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp.new" "${quillmont_patched_source}")
# Copied only when it changed, so that a new configure does not rebuild the client.
configure_file("${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp.new" "${quillmont_patched_wrapper}" COPYONLY)

# The plug-in's VST3 target compiles its client from JUCE's VST3 interface library.
get_target_property(quillmont_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(LENGTH quillmont_client_sources quillmont_source_count)
list(FILTER quillmont_client_sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list(LENGTH quillmont_client_sources quillmont_kept_count)
math(EXPR quillmont_expected_count "${quillmont_source_count} - 1")

if(NOT quillmont_kept_count EQUAL quillmont_expected_count)
    message(FATAL_ERROR "JUCE's VST3 interface library does not compile juce_audio_plugin_client_VST3.cpp")
endif()

list(APPEND quillmont_client_sources "${quillmont_patched_wrapper}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${quillmont_client_sources}")
