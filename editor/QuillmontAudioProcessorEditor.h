#pragma once

#include "ProductEditor.h"

class QuillmontAudioProcessor;
class QuillmontContent;

/** The plug-in's editor window: the maker's editor frame with the product's content installed,
    its options-menu entries for the crossover and spread quality, and its about-panel texts.

    The processor makes one on the message thread whenever the host opens the editor; while it
    exists only the input analysis ring of the two feeds the editor (the spectrum), and the
    content runs the meter feeds. Message thread only.
*/
class QuillmontAudioProcessorEditor : public mw::ui::ProductEditor
{
public:
    /** Options-menu ids of the product's entries. */
    enum MenuIds
    {
        crossoverStandardId = 5300,
        crossoverLinearPhaseId = 5301,
        spreadStandardId = 5500,
        spreadHighQualityId = 5501
    };

    explicit QuillmontAudioProcessorEditor (QuillmontAudioProcessor& processor);
    ~QuillmontAudioProcessorEditor() override;

    void refreshFromProcessor() override;
    void addProductMenuItems (juce::PopupMenu& menu) override;
    bool handleProductMenuItem (int id) override;
    mw::ui::ProductInfo getProductInfo() override;

    QuillmontContent* getQuillmontContent() const noexcept { return content; }

    /** Lets the processor make this editor; the plug-in module calls it once at load. */
    static void installAsProcessorEditor();

private:
    /** The processor that made this editor (the framework's base already names its plain
        processor `processor`). */
    QuillmontAudioProcessor& quillmontProcessor;
    QuillmontContent* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmontAudioProcessorEditor)
};
