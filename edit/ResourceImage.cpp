/*
 * Decodes a named resource's bytes afresh on each call, keeping no copy here.
 */
#include "edit/ResourceImage.h"

#include "platform/image/ImageCodec.h"
#include "resources/Resources.h"

QImage resourceImage(const QString& name)
{
    const QByteArray bytes = resourceBytes(name);
    if (bytes.isEmpty())
        return {};
    imageio::DecodedImage decoded = imageio::decodeBytes(bytes);
    // A failed decode also ends as a null image.
    return decoded ? std::move(decoded.image) : QImage();
}
