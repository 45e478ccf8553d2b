#include "QuillmontContent.h"
#include "kit/GlyphRecorder.h"
#include "kit/ImageTestHelpers.h"
#include "kit/KitTestSupport.h"
#include "kit/ScreenshotSupport.h"

#include "Palette.h"
#include "ParameterIds.h"

#include <functional>
#include <set>
#include <vector>

namespace
{
namespace ids = qm::ParameterIds;

/** The whole editor content on a fresh processor, and every value field in it with the parameter
    it shows. */
class ValueFieldTextFixture : public kittest::ProcessorFixture
{
protected:
    struct Field
    {
        juce::String where;
        mw::ui::ValueField* field;
        const char* parameterId;
    };

    ValueFieldTextFixture()
    {
        auto& strip = content.controlStrip;
        fields = { { "master width", &strip.masterWidthField, ids::masterWidth },
                   { "spread amount", &strip.spreadAmountField, ids::spreadAmount },
                   { "input", &strip.inputField, ids::inputGain },
                   { "output", &strip.outputField, ids::outputGain } };

        for (int band = 0; band < qm::numBands; ++band)
        {
            auto& card = *content.bandCards[static_cast<size_t> (band)];
            const auto n = juce::String (band + 1);
            fields.push_back ({ "band " + n + " width", &card.widthField, ids::width[band] });
            fields.push_back ({ "band " + n + " spread", &card.spreadField, ids::spread[band] });
            fields.push_back ({ "band " + n + " level", &card.levelField, ids::bandLevel[band] });
        }
    }

    /** Every value field anywhere in the content, found by walking its components. */
    std::set<mw::ui::ValueField*> valueFieldsInContent()
    {
        std::set<mw::ui::ValueField*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* field = dynamic_cast<mw::ui::ValueField*> (child))
                    found.insert (field);

                walk (*child);
            }
        };
        walk (content);
        return found;
    }

    /** Paints a field at its own size and once more with `extraWidth` more room, at a window scale. */
    static std::pair<kittest::RecordedPaint, kittest::RecordedPaint> paintOwnAndWider (mw::ui::ValueField& field, float scale)
    {
        const auto bounds = field.getBounds();
        auto own = kittest::recordPaint (field, scale);
        field.setSize (bounds.getWidth() + extraWidth, bounds.getHeight());
        auto wider = kittest::recordPaint (field, scale);
        field.setBounds (bounds);
        return { std::move (own), std::move (wider) };
    }

    // Room enough for any text a field shows.
    static constexpr int extraWidth = 200;

    QuillmontContent content { processor, [] {} };
    std::vector<Field> fields;
};

/** Every plain value a parameter can show a text of its own for: the steps of its interval across
    its range; the band levels, which have no interval, by the tenth of a decibel their text shows. */
std::vector<float> valuesToShow (const juce::RangedAudioParameter& parameter)
{
    constexpr double levelTextStep = 0.1;
    const auto& range = parameter.getNormalisableRange();
    const auto step = range.interval > 0.0f ? static_cast<double> (range.interval) : levelTextStep;
    const auto steps = juce::roundToInt ((static_cast<double> (range.end) - range.start) / step);
    std::vector<float> values;

    for (int i = 0; i <= steps; ++i)
        values.push_back (std::min (static_cast<float> (range.start + i * step), range.end));

    return values;
}
} // namespace

TEST_F (ValueFieldTextFixture, TheTableHoldsEveryValueFieldOfTheEditor)
{
    std::set<mw::ui::ValueField*> listed;

    for (const auto& row : fields)
        listed.insert (row.field);

    EXPECT_EQ (valueFieldsInContent(), listed);
}

// The tightest fit is a gain field's "-20.0 dB": 38.8 pixels of text for the 36 its field has.
TEST_F (ValueFieldTextFixture, EveryFieldDrawsEveryTextItCanShowWhole)
{
    for (const auto& row : fields)
    {
        SCOPED_TRACE (row.where);
        auto& shown = parameter (row.parameterId);
        std::vector<juce::String> cut;

        for (const auto value : valuesToShow (shown))
        {
            kittest::setPlain (shown, value);
            const auto [own, wider] = paintOwnAndWider (*row.field, 1.0f);
            ASSERT_FALSE (wider.glyphs.empty()) << "at " << value;

            if (own.glyphNumbers() != wider.glyphNumbers())
                cut.push_back (juce::String (value) + ": " + juce::String (own.glyphs.size()) + " of " + juce::String (wider.glyphs.size()) + " glyphs");
        }

        EXPECT_TRUE (cut.empty()) << cut.size() << " texts cut, the first at " << cut.front();
    }
}

// The window scales the content as a whole; the texts and the PNGs are the same at each scale.
TEST_F (ValueFieldTextFixture, WidestTextsReadWholeAtEveryWindowScale)
{
    struct Setting
    {
        const char* id;
        float value;
    };

    // The widest text of each format, and the other ends of the ranges: "-20.0 dB", "+20.0 dB",
    // "100 %", "mono", "-119.9 dB", "+24.0 dB", minus infinity, and -20 dB on a band.
    for (const auto& setting : { Setting { ids::inputGain, -20.0f },
                                 Setting { ids::outputGain, 20.0f },
                                 Setting { ids::masterWidth, 1.0f },
                                 Setting { ids::spreadAmount, 0.0f },
                                 Setting { ids::width[0], 1.0f },
                                 Setting { ids::spread[0], 1.0f },
                                 Setting { ids::bandLevel[0], -119.9f },
                                 Setting { ids::width[1], 0.0f },
                                 Setting { ids::spread[1], 0.0f },
                                 Setting { ids::bandLevel[1], qm::bandLevelMaxDb },
                                 Setting { ids::bandLevel[2], qm::bandLevelMinDb },
                                 Setting { ids::bandLevel[3], -20.0f } })
        setPlainValue (setting.id, setting.value);

    // One row per field: the field at 75, 100 and 150 %, then with more room at 100 %.
    constexpr float scales[] { 0.75f, 1.0f, 1.5f };
    // The band cards' fields are the widest, 64 pixels: 96 at 150 %.
    constexpr int margin = 8, rowHeight = 34, column = 104, widestField = 64;
    auto sheet = kittest::makeImage (2 * margin + 3 * column + widestField + extraWidth, margin + rowHeight * static_cast<int> (fields.size()), mw::ui::Palette::contentBackground);
    juce::Graphics g (sheet);
    float narrowest = 1.0f;

    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& row = fields[i];
        const auto y = margin + rowHeight * static_cast<int> (i);

        for (size_t k = 0; k < std::size (scales); ++k)
        {
            SCOPED_TRACE (row.where + " at " + juce::String (juce::roundToInt (scales[k] * 100.0f)) + " %");
            const auto [own, wider] = paintOwnAndWider (*row.field, scales[k]);
            EXPECT_EQ (own.glyphNumbers(), wider.glyphNumbers());
            narrowest = std::min (narrowest, own.smallestHorizontalScale());
            g.drawImageAt (own.image, margin + static_cast<int> (k) * column, y);

            if (scales[k] == 1.0f)
                g.drawImageAt (wider.image, margin + 3 * column, y);
        }
    }

    // "-20.0 dB" is narrowed to 0.93 of its width; no text of the product needs more than a tenth.
    EXPECT_GE (narrowest, 0.9f);
    kittest::writeScreenshot (sheet, "value-fields-widest.png");
}
