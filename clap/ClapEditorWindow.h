#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace quillfern
{
/** The window a CLAP host embeds: it holds the processor's editor and takes its size, so
    the editor's own scales reach the host (onSizeChanged, in the host's physical pixels).
    The editor is not resizable by the host. Main thread (JUCE's message thread's rights).
*/
class ClapEditorWindow : public juce::Component
{
public:
    explicit ClapEditorWindow (juce::AudioProcessor& processor);
    ~ClapEditorWindow() override;

    bool hasEditor() const noexcept { return editor != nullptr; }

    /** The size in the host's pixels. */
    void getPhysicalSize (std::uint32_t& width, std::uint32_t& height) const;

    /** Embeds the window in the host's (an X11 window ID or an HWND). */
    void attachTo (void* parentWindow);

    std::function<void (std::uint32_t width, std::uint32_t height)> onSizeChanged;

private:
    void childBoundsChanged (juce::Component* child) override;
    float physicalScale() const;

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (ClapEditorWindow)
};
} // namespace quillfern
