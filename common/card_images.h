// The pictures of the card tree browsers, drawn in code: the nine node images (closed folder, open
// folder and page in yellow, green and red), the reload button's picture and the window's icon.
#pragma once

#include <QPixmap>
#include <QString>

namespace platform::ui {
class ImageList;
}

namespace common {

// One of the nine node images by its key ("CloseY", "OpenG", "PageR", ...), 13 by 13 pixels; a
// null pixmap for any other key. The plain keys "Close", "Open" and "Page" draw the yellow ones.
QPixmap cardImage(const QString& key);

// Fills an image list with the nine images under their keys, in the list's order; plain: the
// three uncoloured keys "Close", "Open" and "Page" instead.
void fillCardImages(platform::ui::ImageList* images, bool plain = false);

// The reload button's picture (a circular arrow) and the window's icon (an open ledger).
QPixmap reloadPicture();
QPixmap browseIcon();

} // namespace common
