// Image strings of the layouts: either a plain file name or "file='…' source='l,t,r,b'
// dest='l,t,r,b'" with the keys the layouts use. File names are relative to the image folder.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

namespace orvid {

struct ImageString
{
    QString file;
    QRect source; // null: the whole image
    QRect dest;   // null: the whole control
    bool valid = false;
};

ImageString ParseImageString(const QString& text);

// Folder the image files are looked up in (set once by the program at start-up).
void SetImageFolder(const QString& folder);
QString ImageFolder();

// The image of a file name of an image string, from the pixmap cache; null when it cannot be loaded.
// Names that would leave the image folder are refused.
QPixmap LoadImage(const QString& file);

// Draws the image string over rect; returns false when there is nothing to draw.
bool DrawImageString(QPainter& painter, const QRect& rect, const QString& text);

} // namespace orvid
