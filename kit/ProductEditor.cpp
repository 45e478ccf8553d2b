#include "ProductEditor.h"

#include "EditHistory.h"
#include "LevelViewPreferences.h"
#include "OwnDisplayErrors.h"
#include "Palette.h"

#include <array>
#include <cmath>
#include <utility>

namespace mw::ui
{
namespace
{
    // The window scales the options menu offers.
    constexpr std::array<float, 4> windowScales { 0.75f, 1.0f, 1.25f, 1.5f };
    // "Fit to screen": a scale no display reaches, clamped to the largest allowed width.
    constexpr float fitToScreenScale = 10.0f;
    // A window within this many pixels of a scale's width counts as that scale.
    constexpr int scaleTickTolerance = 3;
    // Room a display's user area keeps for the window frame: 16 pixels across, 48 down.
    constexpr int frameAllowanceX = 16;
    constexpr int frameAllowanceY = 48;

    // The version the module registers, from the one place the build states it.
    const juce::String versionText { QUILLMONT_VERSION_STRING };

    int minimumWidthFor (int defaultWidth)
    {
        return 3 * defaultWidth / 4;
    }

    int largestWidthFor (int defaultWidth)
    {
        return 3 * defaultWidth / 2;
    }
} // namespace

ProductEditor::ProductEditor (juce::AudioProcessor& processorToEdit, ProductHost& productHost, juce::Rectangle<int> defaultSize) :
    juce::AudioProcessorEditor (processorToEdit),
    host (productHost),
    defaultWidth (defaultSize.getWidth()),
    defaultHeight (defaultSize.getHeight()),
    sharedDefaultLookAndFeel (DefaultLookAndFeelScope::acquire())
{
    if (&getLookAndFeel() != &ownLookAndFeel)
        setLookAndFeel (&ownLookAndFeel);

    setWantsKeyboardFocus (true);
    kelo::host::keepOwnDisplayErrors();
}

ProductEditor::~ProductEditor()
{
    stopTimer();
    cancelPendingUpdate();
    // The constrainer is a member and goes before the framework's editor base.
    setConstrainer (nullptr);
    setScopeFeeds (false);
    aboutPanel.reset();
    content.reset();
    setLookAndFeel (nullptr);
    tooltipWindow.reset();
}

void ProductEditor::setScopeFeeds (bool on)
{
    host.getInputScope().active.store (on);
    host.getOutputScope().active.store (on);
}

void ProductEditor::setContent (std::unique_ptr<juce::Component> newContent, juce::Component* anchor)
{
    content = std::move (newContent);
    optionsMenuAnchor = anchor;

    if (content == nullptr)
        return;

    addAndMakeVisible (*content);
    setScopeFeeds (true);

    // The stored width is the user's: the display's limit applies to the window, not to it, so that
    // the editor comes back at it on a display that holds it. Only the limits that no display
    // changes bound what is stored.
    host.lastEditorWidth = juce::jlimit (minimumWidthFor (defaultWidth), largestWidthFor (defaultWidth), host.lastEditorWidth);

    setResizable (true, true);
    updateResizeLimits();

    const auto width = clampWidth (host.lastEditorWidth);
    setSize (width, heightForWidth (width));

    updateTooltipWindow();
    startTimer (refreshIntervalMs);
}

void ProductEditor::addProductMenuItems (juce::PopupMenu&)
{
}

bool ProductEditor::handleProductMenuItem (int)
{
    return false;
}

//==============================================================================
int ProductEditor::maximumWidthForUserArea (const juce::Rectangle<int>* userArea, int w, int h, float hostScale)
{
    if (userArea == nullptr)
        return largestWidthFor (w);

    // The allowances are the host's window frame, in the display's pixels; the quotients are taken
    // down, so that the window fits. At a scale of 1 they are the integer quotients.
    const auto scale = static_cast<double> (hostScale);
    const auto byWidth = static_cast<int> (std::floor (static_cast<double> (userArea->getWidth() - frameAllowanceX) / scale));
    const auto byHeight = static_cast<int> (std::floor (static_cast<double> (w) * static_cast<double> (userArea->getHeight() - frameAllowanceY) / (static_cast<double> (h) * scale)));
    const auto fitting = std::min (byWidth, byHeight);

    if (fitting < minimumWidthFor (w))
        return minimumWidthFor (w);

    return std::min (fitting, largestWidthFor (w));
}

int ProductEditor::getMaximumWidth() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();

    if (display == nullptr)
        return maximumWidthForUserArea (nullptr, defaultWidth, defaultHeight);

    // The host's scale of the view, and any scale of the components around it: how many of the
    // display's pixels one of the editor's takes.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    return maximumWidthForUserArea (&display->userArea, defaultWidth, defaultHeight, scale > 0.0f ? scale : 1.0f);
}

int ProductEditor::clampWidth (int width) const
{
    if (width < minimumWidthFor (defaultWidth))
        return minimumWidthFor (defaultWidth);

    return std::min (width, getMaximumWidth());
}

int ProductEditor::heightForWidth (int width) const
{
    return juce::roundToInt (static_cast<float> (defaultHeight) * static_cast<float> (width) / static_cast<float> (defaultWidth));
}

int ProductEditor::widthForHeight (int height) const
{
    return juce::roundToInt (static_cast<float> (defaultWidth) * static_cast<float> (height) / static_cast<float> (defaultHeight));
}

void ProductEditor::updateResizeLimits()
{
    const auto minimum = minimumWidthFor (defaultWidth);
    const auto maximum = getMaximumWidth();
    sizeConstrainer.setSizeLimits (minimum, heightForWidth (minimum), maximum, heightForWidth (maximum));

    // The framework's setResizeLimits only serves its own constrainer; this mirrors what it does.
    if (getConstrainer() != &sizeConstrainer)
        setConstrainer (&sizeConstrainer);

    setBoundsConstrained (getBounds());
}

void ProductEditor::SizeConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                  const juce::Rectangle<int>&,
                                                  const juce::Rectangle<int>&,
                                                  bool isStretchingTop,
                                                  bool isStretchingLeft,
                                                  bool isStretchingBottom,
                                                  bool isStretchingRight)
{
    // The editor lives inside a host's window, so no on-screen margins are kept.
    const auto byHeight = (isStretchingTop || isStretchingBottom) && ! (isStretchingLeft || isStretchingRight);
    const auto proposed = byHeight ? editor.widthForHeight (bounds.getHeight()) : bounds.getWidth();
    const auto width = juce::jlimit (getMinimumWidth(), getMaximumWidth(), proposed);
    const auto height = editor.heightForWidth (width);

    if (isStretchingLeft)
        bounds.setLeft (bounds.getRight() - width);
    else
        bounds.setWidth (width);

    if (isStretchingTop)
        bounds.setTop (bounds.getBottom() - height);
    else
        bounds.setHeight (height);
}

void ProductEditor::setWindowScale (float scale)
{
    // A size the user chose: what a host held before is no longer a lag behind the editor.
    heldWidths.clear();
    heldHeights.clear();
    updateResizeLimits();
    const auto width = clampWidth (juce::roundToInt (static_cast<float> (defaultWidth) * scale));
    setSize (width, heightForWidth (width));
    host.lastEditorWidth = width;
}

bool ProductEditor::canUseScale (float scale) const
{
    return juce::roundToInt (static_cast<float> (defaultWidth) * scale) <= getMaximumWidth();
}

//==============================================================================
void ProductEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBackground);
}

void ProductEditor::resized()
{
    if (content == nullptr)
        return;

    const auto scale = static_cast<float> (getWidth()) / static_cast<float> (defaultWidth);
    content->setTransform (juce::AffineTransform::scale (scale));
    content->setBounds (0, 0, defaultWidth, defaultHeight);

    if (keepsSize (getBounds()))
    {
        keptSize = getLocalBounds();

        if (! followingScaleChange)
            rememberShownWidth();

        return;
    }

    // A host may give the window any size. The editor asks for the size it keeps once the host's
    // call has returned, as the host must hear of it through a resize of its own.
    triggerAsyncUpdate();
}

void ProductEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);

    // Before the content is installed there are no limits to follow yet.
    if (content == nullptr)
        return;

    // The width a new scale leaves the window at is the scale's doing, not the user's: the VST3
    // view gives the editor back its size from before the scale right after this call. Once that
    // has happened, the editor takes the user's width within the new limits: clamped where the
    // display holds less of it, back in full where it holds more again.
    followingScaleChange = true;
    updateResizeLimits();
    triggerAsyncUpdate();
}

void ProductEditor::handleAsyncUpdate()
{
    if (std::exchange (followingScaleChange, false))
    {
        const auto width = clampWidth (host.lastEditorWidth);

        if (getWidth() != width || getHeight() != heightForWidth (width))
        {
            // A size the editor chose: what a host held before no longer lags behind it.
            heldWidths.clear();
            heldHeights.clear();
            setSize (width, heightForWidth (width));
        }

        return;
    }

    if (keepsSize (getBounds()))
        return;

    const auto size = sizeForHostSize (getLocalBounds());
    setSize (size.getWidth(), size.getHeight());
}

bool ProductEditor::keepsSize (juce::Rectangle<int> size) const
{
    const auto width = size.getWidth();
    return width >= sizeConstrainer.getMinimumWidth() && width <= sizeConstrainer.getMaximumWidth() && size.getHeight() == heightForWidth (width);
}

juce::Rectangle<int> ProductEditor::sizeForHostSize (juce::Rectangle<int> size)
{
    // A size too small for the editor in both directions is no size anyone chose: a window's first
    // layout gives 1 x 1 before the window is on screen. Taking the minimum would make the host
    // show the editor at 75 %.
    const auto tooSmall = size.getWidth() < sizeConstrainer.getMinimumWidth() && size.getHeight() < sizeConstrainer.getMinimumHeight();

    if (tooSmall && ! keptSize.isEmpty())
        return keptSize;

    // The sides the host's size changed count as the stretched ones, as in the VST3 size check,
    // except a side where the host repeats a size that it gave, or the editor answered, there while
    // the other side led. A window manager that drags one edge holds the other side at the size it
    // had when the drag began, or at an answer of the editor's it took up on the way, and a host
    // that gives the view its window's size unasked (Ardour 7 on X11) lays its window out at such
    // a size again until it applies the editor's latest answer. Read as a drag of the held side,
    // that would send the editor back to the width for an old height, and the host's late
    // applications of those answers would make the window jump between sizes.
    const auto widthMoved = size.getWidth() != keptSize.getWidth() && ! heldWidths.contains (size.getWidth());
    const auto heightMoved = size.getHeight() != keptSize.getHeight() && ! heldHeights.contains (size.getHeight());

    if (! widthMoved && ! heightMoved && ! keptSize.isEmpty())
        return keptSize;

    auto fitted = size.withZeroOrigin();
    sizeConstrainer.checkBounds (fitted, keptSize, {}, false, false, heightMoved, widthMoved);

    // The side that did not lead is held: the host's size there and the editor's answer, which a
    // window manager may take up as the held size of a drag. A drag of the other side starts afresh.
    if (heightMoved && ! widthMoved)
    {
        heldHeights.clear();
        heldWidths.add (size.getWidth());
        heldWidths.add (fitted.getWidth());
    }
    else
    {
        heldWidths.clear();
        heldHeights.add (size.getHeight());
        heldHeights.add (fitted.getHeight());
    }

    return fitted;
}

void ProductEditor::rememberShownWidth()
{
    // A width the limits forced (the user's width clamped to a display that holds less of it) is
    // the one the editor shows for the width remembered: remembering it would lose the user's. A
    // user's size that equals it is no loss: the editor shows that clamp only until a size is
    // chosen, and the first step of a drag away from it is remembered, after which the clamp is
    // that step's width; a drag that comes back to the forced width then ends at a width that is
    // not the clamp of the one remembered, and is remembered too. Only a drag that ends where it
    // began, which chose nothing, leaves the user's width as it was.
    if (content != nullptr && isShowing() && keepsSize (getBounds()) && getWidth() != clampWidth (host.lastEditorWidth))
        host.lastEditorWidth = getWidth();
}

void ProductEditor::parentHierarchyChanged()
{
    rememberShownWidth();
}

void ProductEditor::visibilityChanged()
{
    rememberShownWidth();
}

bool ProductEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (! mods.isCommandDown())
        return false;

    const auto character = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    auto& history = host.getEditHistory();

    if (character == 'z')
    {
        if (mods.isShiftDown())
            history.redo();
        else
            history.undo();

        return true;
    }

    if (character == 'y')
    {
        history.redo();
        return true;
    }

    return false;
}

void ProductEditor::timerCallback()
{
    refreshFromProcessor();
    updateTooltipWindow();
}

void ProductEditor::updateTooltipWindow()
{
    auto* preferences = host.getLevelViewPreferences();
    const bool wanted = preferences != nullptr && preferences->showTooltips;

    if (wanted && tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    else if (! wanted && tooltipWindow != nullptr)
        tooltipWindow.reset();
}

//==============================================================================
void ProductEditor::showAbout()
{
    if (aboutPanel != nullptr)
        return;

    auto info = getProductInfo();
    info.version = versionText;

    const auto formatName = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);

    const kelo::AboutPanel::Colours colours { Palette::aboutCardFill, Palette::brightText, Palette::dimText, Palette::aboutCardEdge, Palette::separator, Palette::steelBlue };

    aboutPanel = std::make_unique<kelo::AboutPanel> (std::move (info), formatName, colours);
    aboutPanel->onClose = [this]
    { aboutPanel.reset(); };

    addAndMakeVisible (*aboutPanel);
    aboutPanel->setBounds (0, 0, getWidth(), getHeight());
    aboutPanel->toFront (false);

    if (aboutPanel->isShowing())
        aboutPanel->grabKeyboardFocus();
}

void ProductEditor::setParameterValue (const juce::String& parameterID, float plainValue)
{
    auto* parameter = host.getValueTreeState().getParameter (parameterID);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}

//==============================================================================
juce::PopupMenu ProductEditor::buildOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.getName() + " " + versionText);

    auto* preferences = host.getLevelViewPreferences();
    const auto levelView = host.getLevelViewDb();

    juce::PopupMenu levelMenu;

    for (auto range : LevelViewPreferences::levelViewsDb)
        levelMenu.addItem (levelRangeBaseId + range, "Up to +" + juce::String (range) + " dB", true, range == levelView);

    levelMenu.addSeparator();
    levelMenu.addItem (useLevelRangeForAllId, "Use for all instances", preferences != nullptr && preferences->levelViewDb != levelView, false);
    menu.addSubMenu ("Band level range", levelMenu);

    addProductMenuItems (menu);

    juce::PopupMenu sizeMenu;

    for (size_t i = 0; i < windowScales.size(); ++i)
    {
        const auto scale = windowScales[i];
        const auto target = juce::roundToInt (static_cast<float> (defaultWidth) * scale);
        sizeMenu.addItem (windowScaleBaseId + static_cast<int> (i),
                          juce::String (juce::roundToInt (scale * 100.0f)) + " %",
                          canUseScale (scale),
                          std::abs (getWidth() - target) < scaleTickTolerance);
    }

    sizeMenu.addSeparator();
    sizeMenu.addItem (fitToScreenId, "Fit to screen");
    menu.addSubMenu ("Window size", sizeMenu);

    menu.addItem (showTooltipsId, "Show tooltips", true, preferences != nullptr && preferences->showTooltips);
    menu.addSeparator();
    menu.addItem (aboutId, "About " + processor.getName());
    return menu;
}

std::function<void (int)> ProductEditor::makeOptionsMenuCallback()
{
    return [safeThis = juce::Component::SafePointer<ProductEditor> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->handleOptionsMenuResult (result);
    };
}

void ProductEditor::showOptionsMenu()
{
    auto options = juce::PopupMenu::Options();

    if (optionsMenuAnchor != nullptr)
        options = options.withTargetComponent (optionsMenuAnchor);

    buildOptionsMenu().showMenuAsync (options, makeOptionsMenuCallback());
}

void ProductEditor::handleOptionsMenuResult (int id)
{
    if (id == 0)
        return;

    if (id == aboutId)
    {
        showAbout();
        return;
    }

    if (id == useLevelRangeForAllId)
    {
        host.storeLevelViewAsDefault();
        return;
    }

    if (handleProductMenuItem (id))
        return;

    if (id >= windowScaleBaseId && id < windowScaleBaseId + static_cast<int> (windowScales.size()))
    {
        setWindowScale (windowScales[static_cast<size_t> (id - windowScaleBaseId)]);
        return;
    }

    if (id == fitToScreenId)
    {
        setWindowScale (fitToScreenScale);
        return;
    }

    if (id == showTooltipsId)
    {
        if (auto* preferences = host.getLevelViewPreferences())
            preferences->setShowTooltips (! preferences->showTooltips);

        updateTooltipWindow();
        return;
    }

    // The host accepts only 3, 6, 12 and 24 of this span.
    if (id > levelRangeBaseId && id <= levelRangeBaseId + LevelViewPreferences::levelViewsDb.back())
        host.setLevelViewDb (id - levelRangeBaseId);
}
} // namespace mw::ui
