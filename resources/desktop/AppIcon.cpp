/*
 * Supplies the application id and assembles the icon from compiled-in PNGs whose paths contain
 * that id, skipping any size that has no file.
 */
#include "resources/desktop/AppIcon.h"

#include <QFile>

namespace desktop {

QString applicationId()
{
    return QStringLiteral(SUNVALE_APP_ID);
}

QIcon applicationIcon()
{
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString path = QStringLiteral(":/appicon/%1x%1/apps/%2.png").arg(size).arg(applicationId());
        if (QFile::exists(path))
            builtIn.addFile(path, QSize(size, size));
    }
    return builtIn;
}

} // namespace desktop
