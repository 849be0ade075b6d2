/*
 * Reads the text of a camera option into a kind and an argument, or into an error sentence for the
 * user. Whole words are compared first, then the prefixes, and whatever is left is reported as
 * unknown. Matching is case-sensitive and nothing is opened.
 */
#include "platform/camera/CameraSpec.h"

#include <QCoreApplication>
#include <QDir>

namespace camera {

namespace {

CameraSpecParse failure(const QString& message)
{
    CameraSpecParse result;
    result.error = message;
    return result;
}

CameraSpecParse success(CameraSpec::Kind kind, QString argument = {})
{
    CameraSpecParse result;
    result.spec = CameraSpec{kind, std::move(argument)};
    return result;
}

} // namespace

CameraSpecParse parseCameraSpec(const QString& text)
{
    // Outer blanks are dropped first, so text made only of blanks selects the default device.
    const QString spec = text.trimmed();
    if (spec.isEmpty() || spec == QLatin1String("camera"))
        return success(CameraSpec::Kind::Device);
    if (spec == QLatin1String("test-pattern"))
        return success(CameraSpec::Kind::TestPattern);
    if (spec == QLatin1String("none"))
        return success(CameraSpec::Kind::None);

    static const QLatin1String filePrefix("file:");
    static const QLatin1String devicePrefix("device:");
    if (spec.startsWith(filePrefix)) {
        // Blanks after the prefix stay part of the path, unlike those before a device name.
        QString path = spec.mid(filePrefix.size());
        if (path.isEmpty())
            return failure(QCoreApplication::translate("camera", "The camera option \"file:\" needs the path of a picture."));
        // Dropping only the tilde keeps the slash: with home /home/u, "~/a.png" becomes
        // "/home/u/a.png". A form such as "~bob/a.png" is left as it is.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        return success(CameraSpec::Kind::File, path);
    }
    if (spec.startsWith(devicePrefix)) {
        const QString name = spec.mid(devicePrefix.size()).trimmed();
        if (name.isEmpty())
            return failure(QCoreApplication::translate("camera", "The camera option \"device:\" needs the id or the name of a video input."));
        return success(CameraSpec::Kind::Device, name);
    }
    return failure(QCoreApplication::translate("camera", "Unknown camera \"%1\": use file:PATH, test-pattern, device:NAME, camera or none.").arg(spec));
}

} // namespace camera
