#pragma once

#include <QFont>
#include <QString>

#include <thread>

class QWidget;

namespace quillon {

// The classic bitmap faces are absent outside Windows; where a free build of them is
// installed, it is loaded once so the fonts below find it. Start-up loads them on a
// thread while the windows are built (see FontPreparation).
void loadClassicFaces();
// A font of the given face whose characters are px pixels high. On a scaled screen a
// bitmap face cannot grow with the window: an outline face stands in for it there, as
// high as the bitmap face and never wider on ordinary words, so that captions laid out
// for it still fit.
QFont pixelFont(const QString& family, int px);

// The classic faces, then the font list, which the first measured text needs: once, on
// whichever thread asks first; a later call waits until that one is done. The faces come
// first, as registering one empties the list again.
void prepareFonts();

// Loads the face of every control of the window, as its first paint would: called while
// the window manager maps the window, that paint finds them ready. Each font once.
void loadFontsOf(const QWidget* window);

// Runs prepareFonts on a thread of its own from construction, so that the font list is
// filled while the windows are built; needs the application object. The first window
// calls prepareFonts before it measures any text, which waits for this thread if it is
// still at work. Without a thread to spare, that call does the work itself.
class FontPreparation {
public:
    FontPreparation();
    ~FontPreparation();
    FontPreparation(const FontPreparation&) = delete;
    FontPreparation& operator=(const FontPreparation&) = delete;

private:
    std::thread thread_;
};

// Reads the font configuration, its files and caches, so that it is ready when the first
// window is measured; start-up runs it on a thread while the application object starts.
// It reads the environment: on another thread only while nothing writes to it. Does
// nothing where fonts are not configured that way.
void readFontConfig();

} // namespace quillon
