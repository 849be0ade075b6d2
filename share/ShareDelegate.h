#pragma once
// What a share hub asks of the screen whose picture it shares. Every operation
// but getShareImage has a default, for delegates that lack it.
#include "edit/ShareImage.h"

#include <QByteArray>
#include <QString>

#include <functional>

class ShareDelegate
{
public:
    virtual ~ShareDelegate() = default;

    // The finished picture at full resolution, composed now on this thread.
    virtual ShareImageResult getShareImage() const = 0;

    // The same composition, its inputs taken now on the main thread, as work
    // that may run on another thread; empty when the delegate cannot split it
    // (the hub then calls getShareImage).
    virtual std::function<ShareImageResult()> prepareShareImage() const { return {}; }

    // Writes the picture's recipe to `path`; false, with a sentence in
    // `error`, when it could not.
    virtual bool writeRecipe(const QString& path, QString* error) const
    {
        Q_UNUSED(path);
        Q_UNUSED(error);
        return true;
    }

    // The original photo's camera data, for the saved picture.
    virtual QByteArray shareExif() const { return {}; }
};
