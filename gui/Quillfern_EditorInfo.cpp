#include "gui/Quillfern_EditorInfo.h"

#include <algorithm>

namespace quillfern
{
void Quillfern_EditorInfo::setScale (float newScale)
{
    scale = newScale < minScale ? minScale : std::min (newScale, maxScale);

    if (editor == nullptr)
        return;

    // Hidden while resizing so the host never shows a frame at the old scale with the new size.
    editor->setVisible (false);
    editor->setSize ((int) ((float) width * scale), (int) ((float) height * scale));
    editor->setVisible (true);
}
} // namespace quillfern
