#pragma once

#include <QPixmap>
#include <QUrl>

#include <functional>

class QObject;

// Where controls get pictures that live at a web address (server flags): the application's image
// loader, with its caches, implements it.
class RemoteImageSource
{
public:
    virtual ~RemoteImageSource() = default;

    // Loads the picture and calls done on the main thread with it, or with a null pixmap when it
    // cannot be had. The call is dropped once context is destroyed.
    virtual void loadImage(const QUrl &url, QObject *context, std::function<void(const QPixmap &)> done) = 0;
};
