#pragma once

#include <QIcon>
#include <QPixmap>

// The application's pictures, drawn at run time so they stay sharp and need no image files;
// the application icon alone is rendered at build time from the desktop's icon.
namespace Pictures {
QIcon applicationIcon();
QPixmap information16();  // blue circle with a white "i"
QPixmap warning16();      // yellow triangle with a black "!"
QPixmap demoLink48();     // play button inviting a test video
QPixmap busyFrame(int frame, int size); // one frame of the turning busy wheel
inline constexpr int kBusyFrameCount = 12;
QPixmap defaultThumbnail(int width, int height);
QIcon historyButton();
QIcon searchButton();
QPixmap infoButton16();
// The format list's row pictures, 16 x 22, in the list's order.
QPixmap filmReel();
QPixmap playTriangle();
QPixmap musicalNote();
}
