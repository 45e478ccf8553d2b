// Compiled into the plug-in module only: lets the processor make the product's editor. The engine
// library does not depend on the editor's code, so the module installs the editor factory at load.
#include "QuillmontAudioProcessorEditor.h"

namespace
{
const bool editorInstalled = []
{
    QuillmontAudioProcessorEditor::installAsProcessorEditor();
    return true;
}();
} // namespace
