#pragma once
// Draws the interface model (eng::ui canvases and their widgets) through the render
// system's painter: images with sprite, colour and fill, text with size, colour,
// alignment and wrap, button tints, and the input field's caret. Kept apart from
// eng_render so that the renderer does not depend on the widget model.

namespace eng {

class Engine;

// Installs the interface as overlay layer 0 of the engine's RenderSystem. Idempotent.
void InstallUiDrawer(Engine& engine);

}  // namespace eng
