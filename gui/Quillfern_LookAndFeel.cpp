#include "gui/Quillfern_LookAndFeel.h"

#include "gui/Theme.h"

namespace quillfern
{
namespace
{
constexpr float kTooltipMaxWidth = 260.0f;

// JUCE's AlertWindow sizes itself for a column this wide left of the text and starts the text
// this far down; the icon is drawn inside that column.
constexpr int kAlertIconColumn = 80;
constexpr int kAlertTextTop = 30;
constexpr int kAlertIconMargin = 16;
constexpr int kAlertIconSize = kAlertIconColumn - 2 * kAlertIconMargin;
} // namespace

Quillfern_LookAndFeel::Quillfern_LookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, Colours::background);
    setColour (juce::PopupMenu::textColourId, Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Colours::dark);
    setColour (juce::PopupMenu::highlightedTextColourId, Colours::white);
    setColour (juce::TooltipWindow::backgroundColourId, Colours::black);
    setColour (juce::TooltipWindow::textColourId, Colours::white);
    setColour (juce::TooltipWindow::outlineColourId, Colours::grey);
    setColour (juce::TextEditor::backgroundColourId, Colours::background);
    setColour (juce::TextEditor::textColourId, Colours::white);
}

Quillfern_LookAndFeel::~Quillfern_LookAndFeel()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window != nullptr && &window->getLookAndFeel() == this)
            window->setLookAndFeel (nullptr);
}

juce::Font Quillfern_LookAndFeel::getPopupMenuFont()
{
    return Fonts::title;
}

juce::Font Quillfern_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return Fonts::DINosaur.withHeight (juce::jmin (15.0f, (float) buttonHeight * 0.6f));
}

juce::Font Quillfern_LookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return Fonts::DINosaur.withHeight (juce::jmin (15.0f, (float) box.getHeight() * 0.75f));
}

juce::AlertWindow* Quillfern_LookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                             const juce::String& button1, const juce::String& button2,
                                                             const juce::String& button3, juce::MessageBoxIconType iconType,
                                                             int numButtons, juce::Component* associatedComponent)
{
    auto* box = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);

    if (box != nullptr)
        box->setLookAndFeel (this);

    return box;
}

juce::Font Quillfern_LookAndFeel::getAlertWindowTitleFont()
{
    return Fonts::DINosaurBold.withHeight (17.0f);
}

juce::Font Quillfern_LookAndFeel::getAlertWindowMessageFont()
{
    return Fonts::DINosaur.withHeight (15.0f);
}

juce::Font Quillfern_LookAndFeel::getAlertWindowFont()
{
    return Fonts::DINosaur.withHeight (13.0f);
}

void Quillfern_LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                          juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto textLeft = bounds.getX();

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Above the buttons, however short the text is.
        auto buttonsTop = alert.getHeight();

        for (auto* child : alert.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr && child->isVisible())
                buttonsTop = juce::jmin (buttonsTop, child->getY());

        const auto size = juce::jmax (0, juce::jmin (kAlertIconSize, buttonsTop - kAlertIconMargin - kAlertTextTop));
        const auto iconArea = juce::Rectangle<int> (bounds.getX() + kAlertIconMargin, kAlertTextTop, size, size).toFloat();
        const auto warning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;

        juce::Path icon;
        auto glyphArea = iconArea.reduced (size * 0.2f);

        if (warning)
        {
            icon.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(), iconArea.getX(),
                              iconArea.getBottom());
            icon = icon.createPathWithRoundedCorners (3.0f);
            // The triangle is wide at its foot: the mark sits low.
            glyphArea = iconArea.withTrimmedTop (size * 0.35f).withTrimmedBottom (size * 0.1f);
        }
        else
        {
            icon.addEllipse (iconArea);
        }

        const auto* character = warning ? "!" : "?";

        if (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon)
            character = "i";

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (Fonts::DINosaurBold.withHeight (glyphArea.getHeight()), character, glyphArea.getX(), glyphArea.getY(),
                              glyphArea.getWidth(), glyphArea.getHeight(), juce::Justification::centred, 1);
        glyphs.createPath (icon);

        // The mark is cut out of the shape.
        icon.setUsingNonZeroWinding (false);
        g.setColour (warning ? juce::Colour (0x66ff2a00) : juce::Colour (0xff00b0b9).withAlpha (0.4f));
        g.fillPath (icon);

        textLeft += kAlertIconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textLeft, kAlertTextTop, bounds.getRight() - textLeft, bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

juce::AttributedString Quillfern_LookAndFeel::createFileChooserHeaderText (const juce::String& title, const juce::String& instructions)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (title, Fonts::DINosaurBold.withHeight (17.0f), findColour (juce::FileChooserDialogBox::titleTextColourId));

    if (instructions.isNotEmpty())
        text.append ("\n" + instructions, Fonts::DINosaur.withHeight (14.0f), findColour (juce::FileChooserDialogBox::titleTextColourId));

    return text;
}

void Quillfern_LookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename,
                                                juce::Image* icon, const juce::String& fileSizeDescription,
                                                const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int,
                                                juce::DirectoryContentsDisplayComponent& display)
{
    // The list's own colours when it has them, else this look's.
    const auto colour = [&] (int id) {
        auto* list = dynamic_cast<juce::Component*> (&display);
        return list != nullptr ? list->findColour (id) : findColour (id);
    };

    auto row = juce::Rectangle<int> (width, height);

    if (isItemSelected)
    {
        g.setColour (colour (juce::DirectoryContentsDisplayComponent::highlightColourId));
        g.fillRect (row);
    }

    const auto iconArea = row.removeFromLeft (height + 8).reduced (3).toFloat();

    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, (int) iconArea.getX(), (int) iconArea.getY(), (int) iconArea.getWidth(), (int) iconArea.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else if (const auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        drawable->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    // Wide rows show a file's size and date in two narrower columns on the right.
    if (width > 450 && ! isDirectory)
    {
        g.setFont (Fonts::DINosaur.withHeight ((float) height * 0.5f));
        g.setColour (Colours::grey);
        g.drawText (fileTimeDescription, row.removeFromRight (width / 5).withTrimmedRight (8), juce::Justification::centredRight, true);
        g.drawText (fileSizeDescription, row.removeFromRight (width / 8).withTrimmedRight (8), juce::Justification::centredRight, true);
    }

    g.setColour (colour (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (Fonts::DINosaur.withHeight ((float) height * 0.65f));
    g.drawText (filename, row.withTrimmedRight (8), juce::Justification::centredLeft, true);
}

void Quillfern_LookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* fileList,
                                                        juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                                        juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    juce::LookAndFeel_V4::layoutFileBrowserComponent (browser, fileList, preview, currentPathBox, filenameBox, goUpButton);

    // A text editor takes its face from no look: the name being typed is given this one's.
    const auto font = Fonts::DINosaur.withHeight (15.0f);

    if (filenameBox != nullptr && filenameBox->getFont() != font)
        filenameBox->applyFontToAllText (font);
}

juce::TextLayout Quillfern_LookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centredLeft);
    string.append (text, Fonts::label, findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, kTooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> Quillfern_LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w,
                                 h)
        .constrainedWithin (parentArea);
}

void Quillfern_LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds { (float) width, (float) height };

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds.reduced (0.5f), 1.0f);

    layoutTooltip (text).draw (g, bounds.reduced (7.0f, 3.0f));
}
} // namespace quillfern
