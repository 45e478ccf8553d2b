# JUCE's VST3 client with two changes to how the editor view sizes its editor, and a check of the
# private data at the end of a component state (block 5 below).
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
# A host that scales the view (IPlugViewContentScaleSupport::setContentScaleFactor) gets sizes in
# its own pixels, the editor's size times the scale; the framework takes a size of the editor there
# rounded up (getSizeToContainChild: the view's getSize, and its resize requests). JUCE 7.0.5 takes
# a host's size back to the editor's pixels by rounding up again, and the check by rounding to the
# nearest pixel, so under a scale such as 1.25 a size the editor keeps comes back a pixel larger:
# the editor leaves it and asks for another, and a host that checks its current size moves it. Here
# every way back (the check, onSize, a new scale) takes on each side the largest editor size whose
# size in the host's pixels is not above the host's, which takes every size that
# getSizeToContainChild gives back to the editor size it came from.
#
# The client is compiled from a copy of JUCE's wrapper made at configure time, with the blocks below
# replaced. The replacements are written against one file: JUCE 7.0.5's wrapper as Debian ships it
# (juce-modules-source 7.0.5+ds-1). Configuring fails unless the wrapper is that file byte for byte,
# as a line changed inside a replaced block would otherwise be dropped without a word, and a block's
# first line moved into another function would be patched there.

get_target_property(quillmont_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(quillmont_vst3_client_dir "${quillmont_juce_modules}/juce_audio_plugin_client")
set(quillmont_vst3_wrapper "${quillmont_vst3_client_dir}/VST3/juce_VST3_Wrapper.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${quillmont_vst3_wrapper}")

include("${CMAKE_CURRENT_LIST_DIR}/QuillmontVst3WrapperCheck.cmake")
quillmont_check_vst3_wrapper("${quillmont_vst3_wrapper}")

file(READ "${quillmont_vst3_wrapper}" quillmont_wrapper_source)

# Replaces, in the wrapper's text, the block from `start` (which must occur exactly once) to the end
# of the first `end` after it with `replacement`; an empty `end` makes the block `start` alone.
# `what` names the block in the error that stops the configure. With the wrapper's checksum checked
# above, these errors can only come from an edit of the blocks here.
function(quillmont_replace_block start end replacement what)
    string(FIND "${quillmont_wrapper_source}" "${start}" first)
    string(FIND "${quillmont_wrapper_source}" "${start}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's VST3 wrapper has no single ${what} where 7.0.5 has it: ${quillmont_vst3_wrapper}")
    endif()

    string(SUBSTRING "${quillmont_wrapper_source}" 0 ${first} before)
    string(SUBSTRING "${quillmont_wrapper_source}" ${first} -1 rest)

    if(end STREQUAL "")
        string(LENGTH "${start}" block_length)
    else()
        string(FIND "${rest}" "${end}" end_position)

        if(end_position EQUAL -1)
            message(FATAL_ERROR "JUCE's VST3 wrapper: the end of the ${what} is not where 7.0.5 has it: ${quillmont_vst3_wrapper}")
        endif()

        string(LENGTH "${end}" end_length)
        math(EXPR block_length "${end_position} + ${end_length}")
    endif()

    string(SUBSTRING "${rest}" ${block_length} -1 after)
    set(quillmont_wrapper_source "${before}${replacement}${after}" PARENT_SCOPE)
endfunction()

# 1. ContentWrapperComponent (the component that holds the editor, sized in the host's pixels)
# gains the way back from its size to the editor's, just before its childBoundsChanged. The
# framework's inverse transform is single precision, so its quotient can lie a hair off a whole
# number; one step either way corrects that.
quillmont_replace_block("void childBoundsChanged (Component*) override" ""
    [=[// Quillmont: the editor's size for an area of this component. Each side is the largest the
            // editor can take whose size here, rounded up as getSizeToContainChild rounds it, is not
            // above the area's: every size getSizeToContainChild gives comes back to the editor size
            // it came from.
            Rectangle<int> getEditorBoundsForArea (Rectangle<int> area)
            {
                if (pluginEditor == nullptr)
                    return {};

                const auto estimate = pluginEditor->getLocalArea (this, area.withZeroOrigin().toFloat());

                const auto largestWithin = [] (float estimatedSize, int limit, auto sizeHere)
                {
                    auto size = (int) std::floor (estimatedSize);

                    if (sizeHere (size) > limit)
                        --size;
                    else if (sizeHere (size + 1) <= limit)
                        ++size;

                    return jmax (0, size);
                };

                const auto width = largestWithin (estimate.getWidth(), area.getWidth(), [this] (int w)
                                                  { return getLocalArea (pluginEditor.get(), Rectangle<int> (w, 1)).getWidth(); });
                const auto height = largestWithin (estimate.getHeight(), area.getHeight(), [this] (int h)
                                                   { return getLocalArea (pluginEditor.get(), Rectangle<int> (1, h)).getHeight(); });
                return { width, height };
            }

            void childBoundsChanged (Component*) override]=]
    "wrapper component's childBoundsChanged")

# 2. The size check: from the proposal taken to the editor's pixels to the rectangle it answers.
# Before the block, rectToCheck holds the proposal in the wrapper component's coordinates; after it,
# constrainedRect must hold the answer there. A side that the proposal changes counts as the side
# being dragged. The answer is the kept size as getSizeToContainChild gives it, so getSize reports
# the same size once the host applied it.
quillmont_replace_block("auto editorBounds = editor->getLocalArea (component.get()," ".getSmallestIntegerContainer();"
    [=[// Quillmont: the editor's constrainer answers, as it does for the editor's own resizer.
                        const auto currentBounds = editor->getBounds();
                        auto proposedBounds = component->getEditorBoundsForArea (Rectangle<int>::leftTopRightBottom (rectToCheck->left, rectToCheck->top,
                                                                                                                     rectToCheck->right, rectToCheck->bottom))
                                                  .withPosition (currentBounds.getPosition());
                        constrainer->checkBounds (proposedBounds, currentBounds, {},
                                                  false, false,
                                                  proposedBounds.getHeight() != currentBounds.getHeight(),
                                                  proposedBounds.getWidth() != currentBounds.getWidth());

                        auto constrainedRect = component->getLocalArea (editor, proposedBounds.withZeroOrigin());]=]
    "size check")

# 3. A size the host gives the view (onSize, or a new size of the host's window) reaches the editor
# through the wrapper component's resized.
quillmont_replace_block("pluginEditor->setBounds (pluginEditor->getLocalArea (this, newBounds).withPosition (0, 0));" ""
    "pluginEditor->setBounds (getEditorBoundsForArea (newBounds)); // Quillmont: see getEditorBoundsForArea"
    "wrapper component's resized")

# 4. A new host scale keeps the editor's size: the size is read back under the old scale.
quillmont_replace_block("auto prevEditorBounds = pluginEditor->getLocalArea (this, lastBounds);" ""
    "auto prevEditorBounds = getEditorBoundsForArea (lastBounds); // Quillmont: see getEditorBoundsForArea"
    "editor scale change")

# 5. A component state ends in JUCE's private data: the data, its 8-byte size and an identifier, after
# 8 bytes of zeros. JUCE 7.0.5 steps back from the end by the size the state gives without checking
# it against the state's length: a larger size wraps the length round, and the processor is handed
# a pointer before the state with a length of gigabytes. A state whose private data cannot fit in
# it is damaged: it is refused whole, and the processor keeps its state.
quillmont_replace_block("size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);" ""
    "// Quillmont: a private data size that the state cannot hold marks a damaged state.
                const auto trailerSize = (uint64) jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size < trailerSize || privateDataSize > size - trailerSize)
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);"
    "private data size check")

# The copy lives outside JUCE's folder: its includes relative to the wrapper point back there.
string(REPLACE "#include \"../utility/" "#include \"${quillmont_vst3_client_dir}/utility/"
    quillmont_wrapper_source "${quillmont_wrapper_source}")

set(quillmont_patched_wrapper "${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp")
file(WRITE "${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp.new" "${quillmont_wrapper_source}")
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
