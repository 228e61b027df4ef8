#pragma once

#include <QFont>
#include <QString>

namespace quillon {

// The classic bitmap faces are absent outside Windows; where a free build of them is
// installed, it is loaded once so the fonts below find it. Loading starts the font
// configuration, which takes longer than building a window, so it waits until a window
// is about to be measured or painted in these faces.
void loadClassicFaces();
// A font of the given face whose characters are px pixels high. On a scaled screen a
// bitmap face cannot grow with the window: an outline face stands in for it there, as
// high as the bitmap face and never wider on ordinary words, so that captions laid out
// for it still fit.
QFont pixelFont(const QString& family, int px);

// Reads the font configuration, its files and caches, so that it is ready when the first
// window is measured; start-up runs it on a thread while the application object starts.
// It reads the environment: on another thread only while nothing writes to it. Does
// nothing where fonts are not configured that way.
void readFontConfig();

} // namespace quillon
