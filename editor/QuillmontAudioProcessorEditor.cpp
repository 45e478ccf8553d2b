/*
 * Builds the plug-in's editor window around the product's content. The constructor hands the
 * content to the base frame and wires its options and about callbacks. Refreshes are passed
 * straight to the content. The options menu gains crossover and spread quality submenus whose
 * ticks follow the current parameters, and choosing an entry writes that parameter. The
 * linear-phase entry shows a latency worked out from the processor's crossover at the current
 * sample rate.
 */
#include "QuillmontAudioProcessorEditor.h"

#include "FallbackSampleRate.h"
#include "QuillmontAudioProcessor.h"
#include "QuillmontContent.h"

namespace
{
// A switch parameter counts as on from half its raw range upward, so a raw value of 0.5 already
// reads as on.
bool isOn (QuillmontAudioProcessor& processor, const char* parameterID)
{
    return processor.getValueTreeState().getRawParameterValue (parameterID)->load() >= 0.5f;
}
} // namespace

QuillmontAudioProcessorEditor::QuillmontAudioProcessorEditor (QuillmontAudioProcessor& processorToEdit) :
    mw::ui::ProductEditor (processorToEdit, processorToEdit, { defaultWidth, defaultHeight }),
    quillmontProcessor (processorToEdit)
{
    // The options callback captures this editor, so the content calls back into the frame that
    // owns it.
    auto newContent = std::make_unique<QuillmontContent> (quillmontProcessor, [this]
                                                          { showOptionsMenu(); });
    newContent->aboutCallback = [this]
    { showAbout(); };

    // The raw pointer and the options button's address are both taken before the move, because
    // newContent is empty once it has been handed to setContent.
    content = newContent.get();
    auto* optionsButton = &content->optionsButton;
    setContent (std::move (newContent), optionsButton);

    // Only the input ring feeds this editor (the spectrum); the output ring stays idle.
    quillmontProcessor.getOutputScope().active = false;
}

QuillmontAudioProcessorEditor::~QuillmontAudioProcessorEditor() = default;

void QuillmontAudioProcessorEditor::installAsProcessorEditor()
{
    // Each call of the factory makes a new editor for the given processor and returns it as a raw
    // pointer.
    QuillmontAudioProcessor::setEditorFactory ([] (QuillmontAudioProcessor& p) -> juce::AudioProcessorEditor*
                                               { return new QuillmontAudioProcessorEditor (p); });
}

void QuillmontAudioProcessorEditor::refreshFromProcessor()
{
    content->refreshFromProcessor();
}

int QuillmontAudioProcessorEditor::getLinearPhaseLatencyMs() const
{
    const auto& crossover = quillmontProcessor.getCrossover();
    // Before the processor has a sample rate (zero), the fallback rate keeps the division finite.
    // For example, a FIR latency of 2048 samples plus a block of 512 at 48000 Hz gives 2560 × 1000
    // / 48000 = 53.3, which the menu shows as 53 ms.
    const auto rate = quillmontProcessor.getSampleRate() > 0.0 ? quillmontProcessor.getSampleRate() : qm::fallbackSampleRate;
    return juce::roundToInt ((crossover.firLatency() + crossover.blockSize()) * 1000.0 / rate);
}

void QuillmontAudioProcessorEditor::addProductMenuItems (juce::PopupMenu& menu)
{
    // The ticks are read from the parameters each time the menu is built, so they show the state
    // at the moment the menu opens.
    const auto crossoverHQ = isOn (quillmontProcessor, qm::ParameterIds::crossoverHQ);
    const auto spreadHQ = isOn (quillmontProcessor, qm::ParameterIds::spreadHQ);

    juce::PopupMenu crossover;
    crossover.addItem (crossoverStandardId, "Standard (no latency)", true, ! crossoverHQ);
    crossover.addItem (crossoverLinearPhaseId, "Linear phase (" + juce::String (getLinearPhaseLatencyMs()) + " ms latency)", true, crossoverHQ);

    juce::PopupMenu spread;
    spread.addItem (spreadStandardId, "Standard (no latency)", true, ! spreadHQ);
    spread.addItem (spreadHighQualityId, "High quality (5 ms latency)", true, spreadHQ);

    menu.addSeparator();
    menu.addSubMenu ("Crossover quality", crossover, true);
    menu.addSubMenu ("Spread quality", spread, true);
}

// Each of the product's ids writes its quality switch as 0 or 1. Returning false tells the caller
// that the id is not one of these entries.
bool QuillmontAudioProcessorEditor::handleProductMenuItem (int id)
{
    switch (id)
    {
        case crossoverStandardId:
            setParameterValue (qm::ParameterIds::crossoverHQ, 0.0f);
            return true;
        case crossoverLinearPhaseId:
            setParameterValue (qm::ParameterIds::crossoverHQ, 1.0f);
            return true;
        case spreadStandardId:
            setParameterValue (qm::ParameterIds::spreadHQ, 0.0f);
            return true;
        case spreadHighQualityId:
            setParameterValue (qm::ParameterIds::spreadHQ, 1.0f);
            return true;
        default:
            return false;
    }
}

// Builds the texts of the about panel. The last line is assembled from the year and holder fields,
// so it follows whatever those fields are set to.
mw::ui::ProductInfo QuillmontAudioProcessorEditor::getProductInfo()
{
    mw::ui::ProductInfo info;
    info.name = "Quillmont";
    info.tagline = "Multiband Stereo Widener";
    info.webUrl = "https://kelovanta.example";
    info.webLabel = "kelovanta.example";
    info.supportAddress = "support@kelovanta.example";
    info.holder = "Kelo Vanta";
    // The year the product was published, not the build's: a rebuild changes no rights.
    info.year = "2026";
    info.lines = { { "Four-band stereo width and spread, from the Murkwell family.", false },
                   { {}, false },
                   { "(c) " + info.year + " " + info.holder, true } };
    return info;
}
