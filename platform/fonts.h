#pragma once

#include <QFont>
#include <QString>

namespace quillon {

// The classic bitmap faces are absent outside Windows; where a free build of them is
// installed, it is loaded once so the fonts below find it.
void loadClassicFaces();
// A font of the given face whose characters are px pixels high. On a scaled screen a
// bitmap face cannot grow with the window: an outline face stands in for it there, as
// high as the bitmap face and never wider on ordinary words, so that captions laid out
// for it still fit.
QFont pixelFont(const QString& family, int px);

} // namespace quillon
