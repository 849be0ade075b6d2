#include "resources/Resources.h"

#include <QFile>

// A static library's resources are registered only when something refers to their
// object file; this reference pulls it into every program that links the library.
// Q_INIT_RESOURCE must be used outside any namespace.
static bool registerImages()
{
    Q_INIT_RESOURCE(sunvale_images);
    return true;
}

static void ensureRegistered()
{
    // Thread-safe once: the pipeline may ask for images from its own thread.
    static const bool registered = registerImages();
    (void)registered;
}

QString resourcePath(const QString& name)
{
    ensureRegistered();
    return QStringLiteral(":/") + name;
}

QByteArray resourceBytes(const QString& name)
{
    QFile file(resourcePath(name));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
