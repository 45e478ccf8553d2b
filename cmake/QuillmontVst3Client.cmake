# JUCE's VST3 client with changes to how the editor view sizes its editor and takes a host's scale,
# and a check of the private data at the end of a component state (block 6 below).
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
# constrainedRect must hold the answer there. A side whose size in the host's pixels the proposal
# changes counts as the side being dragged: in the editor's pixels, under a scale such as 1.33, a
# host's new width can map to the editor's current one and pass for a drag of the height alone.
# The answer is the kept size as getSizeToContainChild gives it, so getSize reports the same size
# once the host applied it. On every side the proposal changes it is the largest kept size within
# the proposal (or the smallest size): where the other side, following the ratio, rounds past the
# proposal's, the next smaller width is taken. A side the proposal leaves as it is follows the
# ratio, so that a drag of one edge of the host's window sizes the editor.
quillmont_replace_block("auto editorBounds = editor->getLocalArea (component.get()," ".getSmallestIntegerContainer();"
    [=[// Quillmont: the editor's constrainer answers, as it does for the editor's own resizer.
                        const auto proposal = Rectangle<int>::leftTopRightBottom (rectToCheck->left, rectToCheck->top,
                                                                                  rectToCheck->right, rectToCheck->bottom);
                        const auto currentSize = component->getSizeToContainChild();
                        const auto widthLeads = proposal.getWidth() != currentSize.getWidth();
                        const auto heightLeads = proposal.getHeight() != currentSize.getHeight();
                        const auto currentBounds = editor->getBounds();

                        const auto sizeHere = [&] (Rectangle<int> editorSize)
                        { return component->getLocalArea (editor, editorSize.withZeroOrigin()); };

                        auto proposedBounds = component->getEditorBoundsForArea (proposal).withPosition (currentBounds.getPosition());
                        constrainer->checkBounds (proposedBounds, currentBounds, {}, false, false, heightLeads, widthLeads);

                        // A side the proposal changes, as far as the smallest size allows.
                        const auto smallest = sizeHere ({ constrainer->getMinimumWidth(), constrainer->getMinimumHeight() });
                        const auto fitsTheProposal = [&] (Rectangle<int> editorSize)
                        {
                            const auto here = sizeHere (editorSize);
                            return (! widthLeads || here.getWidth() <= jmax (proposal.getWidth(), smallest.getWidth()))
                                && (! heightLeads || here.getHeight() <= jmax (proposal.getHeight(), smallest.getHeight()));
                        };

                        while (! fitsTheProposal (proposedBounds) && proposedBounds.getWidth() > constrainer->getMinimumWidth())
                        {
                            auto narrower = proposedBounds.withWidth (proposedBounds.getWidth() - 1);
                            constrainer->checkBounds (narrower, currentBounds, {}, false, false, false, true);

                            if (narrower.getWidth() >= proposedBounds.getWidth())
                                break;

                            proposedBounds = narrower;
                        }

                        auto constrainedRect = sizeHere (proposedBounds);]=]
    "size check")

# 3. A size the host gives the view (onSize, or a new size of the host's window) reaches the editor
# through the wrapper component's resized. The view then takes the editor's size in the host's
# pixels: under a host scale, the part of a host pixel that no size of the editor's fills is left to
# the host's window rather than shown as the view's black.
quillmont_replace_block("pluginEditor->setBounds (pluginEditor->getLocalArea (this, newBounds).withPosition (0, 0));"
    "lastBounds = newBounds;"
    [=[pluginEditor->setBounds (getEditorBoundsForArea (newBounds)); // Quillmont: see getEditorBoundsForArea
                        }

                        // Quillmont: the view is as large as the editor in it.
                        lastBounds = getSizeToContainChild();

                        if (getLocalBounds() != lastBounds)
                        {
                            const ScopedValueSetter<bool> resizingParentSetter (resizingParent, true);
                            setSize (lastBounds.getWidth(), lastBounds.getHeight());
                        }]=]
    "wrapper component's resized")

# 3a. A size the editor asks the host for is the view's once the host's resizeView returns. JUCE
# 7.0.5 sizes the view itself only for hosts that it knows never call onSize; a host that applies
# the size later, or never (a window that does not shrink for its content), would otherwise leave
# the view at its old size around the editor, a black band where the new size is smaller.
quillmont_replace_block("if (host.isWavelab() || host.isAbletonLive() || host.isBitwigStudio() || owner.owner->blueCatPatchwork)" ""
    [=[ignoreUnused (host); // Quillmont: every host that did not give the view the editor's size in its resizeView
                        if (getLocalBounds() != editorBounds.withZeroOrigin())]=]
    "view size after a resize request")

# 4. A new host scale keeps the editor's size: the size is read back under the old scale.
quillmont_replace_block("auto prevEditorBounds = pluginEditor->getLocalArea (this, lastBounds);" ""
    "auto prevEditorBounds = getEditorBoundsForArea (lastBounds); // Quillmont: see getEditorBoundsForArea"
    "editor scale change")

# 5. A scale the host gave the view is the scale it shows. A new view starts at scale 1, and
# JUCE 7.0.5's attached re-applies the scale of the controller's last view from a fresh record,
# dropping a scale the host gave before attached; and a host's scale equal to the view's (1 on a new
# view) was never recorded as the last one. A host that gives its scale once per view, before
# attached, then saw a new view open at its previous scale. The last view's scale now applies only
# where the host has given none.
quillmont_replace_block("applyScaleFactor (StoredScaleFactor{}.withInternal (owner->lastScaleFactorReceived));" ""
    "applyScaleFactor (scaleFactor.withInternal (owner->lastScaleFactorReceived)); // Quillmont: the host's scale wins"
    "scale applied on attach")

quillmont_replace_block("if (previous == scaleFactor.get())" "owner->lastScaleFactorReceived = scaleFactor.get();"
    [=[// Quillmont: the scale this view shows is the last one, also when it did not change.
            if (owner != nullptr)
                owner->lastScaleFactorReceived = scaleFactor.get();

            if (previous == scaleFactor.get())
                return;]=]
    "last scale record")

# 6. A component state ends in JUCE's private data: the data, its 8-byte size and an identifier, after
# 8 bytes of zeros. JUCE 7.0.5 subtracts the size the state gives from the state's length without
# checking it: a larger size wraps the length round, and the wrapped length goes on to the
# processor's setStateInformation as an int, a length that can reach past the end of the state (the
# private data itself is not read: with a bypass parameter of its own, JUCE skips it). A state whose
# private data cannot fit in it is damaged: it is refused whole, the processor keeps its state, and
# setState reports the refusal to the host as kResultFalse.
quillmont_replace_block("void setStateInformation (const void* data, int sizeAsInt)" ""
    [=[// Quillmont: set by setStateInformation when it refused a damaged state.
    bool stateRefused = false;

    void setStateInformation (const void* data, int sizeAsInt)]=]
    "refused state flag")

quillmont_replace_block("size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);" ""
    "// Quillmont: a private data size that the state cannot hold marks a damaged state.
                const auto trailerSize = (uint64) jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size < trailerSize || privateDataSize > size - trailerSize)
                {
                    stateRefused = true;
                    return;
                }

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);"
    "private data size check")

quillmont_replace_block("if (! getHostType().isFruityLoops() && readFromMemoryStream (state))" "if (readFromUnknownStream (state))
                return kResultTrue;"
    [=[stateRefused = false; // Quillmont: a refused state is reported as such

            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return stateRefused ? kResultFalse : kResultTrue;

            if (readFromUnknownStream (state))
                return stateRefused ? kResultFalse : kResultTrue;]=]
    "state result")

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
