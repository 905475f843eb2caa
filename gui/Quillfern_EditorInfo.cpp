#include "gui/Quillfern_EditorInfo.h"

#include <algorithm>

namespace quillfern
{
void Quillfern_EditorInfo::setScale (float newScale)
{
    // Written so that NaN (a settings file may hold "nan", which reads as NaN) also lands on
    // minScale, as any other text that is not a number does.
    scale = newScale >= minScale ? std::min (newScale, maxScale) : minScale;

    if (editor == nullptr)
        return;

    // Hidden while resizing so the host never shows a frame at the old scale with the new size.
    editor->setVisible (false);
    editor->setSize ((int) ((float) width * scale), (int) ((float) height * scale));
    editor->setVisible (true);
}
} // namespace quillfern
