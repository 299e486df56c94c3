#pragma once
// The browser side of the SDL back end (web build only): the page's back gesture as the
// back key, the platform the page runs on, and telling the page when the game has ended.

namespace eng {

// Phones and tablets (a touch screen as the main pointer) take the Android path of the
// engine (the device's back key); other browsers are an ordinary platform.
void WebChoosePlatform();
// Called before each frame's events are read: ends a back press the page made one frame ago.
void WebBeforeFrame();
// The game asked to quit or its loop ended: the page shows that the game is closed.
void WebLoopEnded();

}  // namespace eng
