#include "clap/ClapEditorWindow.h"

#include <cmath>

namespace quillfern
{
ClapEditorWindow::ClapEditorWindow (juce::AudioProcessor& processor)
    : editor (processor.createEditorIfNeeded())
{
    setOpaque (true);

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }
}

ClapEditorWindow::~ClapEditorWindow()
{
    onSizeChanged = nullptr;

    if (editor != nullptr)
        removeChildComponent (editor.get());

    editor.reset(); // tells the processor its editor is gone
}

float ClapEditorWindow::physicalScale() const
{
    if (auto* peer = getPeer())
        return (float) peer->getPlatformScaleFactor();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return (float) display->scale;

    return 1.0f;
}

void ClapEditorWindow::getPhysicalSize (std::uint32_t& width, std::uint32_t& height) const
{
    const auto scale = physicalScale();
    width = (std::uint32_t) std::lround ((float) getWidth() * scale);
    height = (std::uint32_t) std::lround ((float) getHeight() * scale);
}

void ClapEditorWindow::attachTo (void* parentWindow)
{
    addToDesktop (0, parentWindow);
    setVisible (true);
}

// The editor changed its scale: the window follows it and the host is asked for the size.
void ClapEditorWindow::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get() || editor == nullptr)
        return;

    if (editor->getWidth() == getWidth() && editor->getHeight() == getHeight())
        return;

    setSize (editor->getWidth(), editor->getHeight());

    if (onSizeChanged != nullptr)
    {
        std::uint32_t width = 0, height = 0;
        getPhysicalSize (width, height);
        onSizeChanged (width, height);
    }
}
} // namespace quillfern
