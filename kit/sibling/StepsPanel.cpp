/*
 * Lays out one band's controls round a centred routing selector and captions them. setControls
 * stores the owner's components and points the selector's centre action at setSecondPage. From
 * then on, updateVisibility, resized and paint follow the same two facts: secondPage decides which
 * slots show, and shownList decides which list is laid out and captioned. Every slot is read
 * through getComponent, and null results are skipped.
 */
#include "StepsPanel.h"

#include "Palette.h"
#include "Typefaces.h"
#include "sibling/RoutingSelector.h"

namespace mw::ui
{
namespace
{
    constexpr int selectorSize = 58;
    // Page controls: 28 px squares 4 px in from the sides; two share the middle row, more take
    // the corners, 5 and 41 px down.
    constexpr int controlSize = 28, sideInset = 4, topCornerY = 5, bottomCornerY = 41;
    // Extras: 52 x 28, 8 px above the middle; their captions 12 px above them in 52 x 11 boxes.
    constexpr int extraWidth = 52, extraHeight = 28, extraRise = 8, extraCaptionRise = 12, extraCaptionHeight = 11;
    // Captions keep 4 px from the control and from the selector.
    constexpr int captionGap = 4;
    constexpr float captionHeight = 10.0f, minimumCaptionScale = 0.85f;
    constexpr float backgroundCorner = 8.0f;
} // namespace

StepsPanel::StepsPanel() :
    labelColour (Palette::dimText) {}

StepsPanel::~StepsPanel()
{
    // The selector may outlive the panel: leave it no action that points here.
    if (auto* s = selector.getComponent())
        s->centreAction = nullptr;
}

std::vector<juce::Component*> StepsPanel::heldControls() const
{
    // Selector first, then page one, page two and the extras; entries may be null.
    std::vector<juce::Component*> held { selector };

    for (const auto* page : { &pageOne, &pageTwo })
        held.insert (held.end(), page->begin(), page->end());

    held.insert (held.end(), extras.begin(), extras.end());
    return held;
}

void StepsPanel::setControls (const Controls& c)
{
    // Taken before any slot changes, so that it can be compared with the controls held at the end.
    const auto previous = heldControls();

    // A selector taken away must no longer flip this panel's pages.
    if (auto* old = selector.getComponent(); old != nullptr && old != c.selector)
        old->centreAction = nullptr;

    selector = c.selector;

    if (c.selector != nullptr)
    {
        addAndMakeVisible (c.selector);
        // Captures a SafePointer, so a press after the panel is deleted does nothing.
        c.selector->centreAction = [safeThis = juce::Component::SafePointer<StepsPanel> (this)]
        {
            if (safeThis != nullptr)
                safeThis->setSecondPage (! safeThis->isSecondPage());
        };
    }

    // Replaces a page's slots wholesale, so its length and order, and with them layout positions
    // and caption indices, follow the new list.
    const auto adoptAll = [this] (std::vector<PanelChild>& slots, const std::vector<juce::Component*>& children)
    {
        slots.assign (children.begin(), children.end());

        for (auto* child : children)
            adoptAlternative (*this, child);
    };

    adoptAll (pageOne, c.pageOne);
    adoptAll (pageTwo, c.pageTwo);

    for (size_t i = 0; i < extras.size(); ++i)
    {
        extras[i] = c.extras[i];
        adoptAlternative (*this, c.extras[i]);
    }

    releaseDroppedControls (*this, previous, heldControls());
    updateVisibility();
    resized();
}

void StepsPanel::setSecondPage (bool second)
{
    secondPage = second;
    updateVisibility();
    resized();
    repaint();
}

void StepsPanel::updateVisibility()
{
    const auto show = [] (const PanelChild& child, bool visible)
    {
        if (auto* component = child.getComponent())
            component->setVisible (visible);
    };

    for (auto& child : pageOne)
        show (child, ! secondPage);

    for (auto& child : pageTwo)
        show (child, secondPage);

    // Extras show on page two whether or not page two has controls of its own.
    for (auto& child : extras)
        show (child, secondPage);

    if (auto* s = selector.getComponent())
    {
        // The selector's centre mirrors the page and is repainted here, since it is a separate
        // component.
        s->centreOn = secondPage;
        s->repaint();
    }
}

void StepsPanel::setAlert (bool shouldAlert)
{
    if (shouldAlert != alert)
    {
        alert = shouldAlert;
        repaint();
    }
}

bool StepsPanel::showsPageTwoList() const noexcept
{
    // On page two with an empty page-two list, page one's list remains the one laid out.
    return secondPage && ! pageTwo.empty();
}

const std::vector<PanelChild>& StepsPanel::shownList() const noexcept
{
    return showsPageTwoList() ? pageTwo : pageOne;
}

const juce::StringArray& StepsPanel::shownCaptions() const noexcept
{
    return showsPageTwoList() ? pageTwoCaptions : pageOneCaptions;
}

juce::Rectangle<int> StepsPanel::selectorBounds() const
{
    return getLocalBounds().withSizeKeepingCentre (selectorSize, selectorSize);
}

juce::Rectangle<int> StepsPanel::extraBounds (int extra) const
{
    // One row for both extras, its top 8 px above the middle: 42 in a 100 px tall panel. Any
    // number but 0 gives the right-hand position.
    const auto y = getHeight() / 2 - extraRise;
    return { extra == 0 ? sideInset : getWidth() - sideInset - extraWidth, y, extraWidth, extraHeight };
}

juce::Rectangle<int> StepsPanel::captionBounds (juce::Rectangle<int> control) const
{
    const auto centre = selectorBounds();

    if (control.getCentreX() < getWidth() / 2)
    {
        const auto x = control.getRight() + captionGap;
        // Clamped at 0 when the gap is too narrow. Example: in a 200 px wide panel the selector
        // starts at 71, so a control at x 4 to 32 gets a caption from 36, 31 px wide.
        return { x, control.getY(), std::max (centre.getX() - captionGap - x, 0), control.getHeight() };
    }

    const auto x = centre.getRight() + captionGap;
    return { x, control.getY(), std::max (control.getX() - captionGap - x, 0), control.getHeight() };
}

void StepsPanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    juce::Path background;
    background.addRoundedRectangle (area, backgroundCorner);
    g.setColour (Palette::fieldFill);
    g.fillPath (background);
    g.setColour (Palette::fieldOutline);
    g.strokePath (background, juce::PathStrokeType (1.0f));

    g.setFont (makeSansFont (captionHeight, sansSemiBoldWeight));

    // Page two without controls draws only the extras' fixed captions, 12 px above each, and none
    // from the page lists.
    if (secondPage && pageTwo.empty())
    {
        const char* captions[] { "DOWN", "STEPS" };

        for (size_t i = 0; i < extras.size(); ++i)
        {
            const auto extra = extraBounds (static_cast<int> (i));
            g.setColour (labelColour);
            g.drawText (captions[i], extra.withY (extra.getY() - extraCaptionRise).withHeight (extraCaptionHeight), juce::Justification::centred, false);
        }

        return;
    }

    const auto& list = shownList();
    const auto& captions = shownCaptions();

    for (size_t i = 0; i < list.size(); ++i)
    {
        auto* control = list[i].getComponent();
        // StringArray's operator[] gives an empty string past its end, so a control beyond the
        // caption list gets no caption.
        const auto caption = captions[static_cast<int> (i)];

        if (control == nullptr || caption.isEmpty())
            continue;

        const auto onLeft = control->getBounds().getCentreX() < getWidth() / 2;
        // Under alert, only a caption spelled exactly "MIX" keeps the normal colour.
        g.setColour (alert && caption != "MIX" ? Palette::warningOrange : labelColour);
        g.drawFittedText (caption,
                          captionBounds (control->getBounds()),
                          onLeft ? juce::Justification::centredLeft : juce::Justification::centredRight,
                          1,
                          minimumCaptionScale);
    }
}

void StepsPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (auto* s = selector.getComponent())
        s->setBounds (selectorBounds());

    const auto& list = shownList();

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        juce::Rectangle<int> bounds;

        // Two controls sit at mid-height at the two sides; any other count fills the corners: 0
        // top left, 1 bottom left, 2 top right, 3 bottom right (x 168 in a 200 px wide panel).
        if (list.size() == 2)
            bounds = { index == 0 ? sideInset : w - sideInset - controlSize, (h - controlSize) / 2, controlSize, controlSize };
        else
            bounds = { index < 2 ? sideInset : w - sideInset - controlSize, index % 2 == 0 ? topCornerY : bottomCornerY, controlSize, controlSize };

        placeChild (list[i], bounds);
    }

    for (size_t i = 0; i < extras.size(); ++i)
        placeChild (extras[i], extraBounds (static_cast<int> (i)));
}
} // namespace mw::ui
