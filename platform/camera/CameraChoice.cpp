/*
 * Turns the text of a camera option into a kind and an argument, or into an error message for the
 * user. Whole words are tried first, then the prefixes; matching is case-sensitive, and nothing
 * here checks that a file or device exists.
 */
#include "platform/camera/CameraChoice.h"

#include <QCoreApplication>
#include <QDir>

namespace camera {

namespace {

CameraChoiceParse failure(const QString& message)
{
    CameraChoiceParse result;
    // The choice keeps its default value, so the error is what tells a failure from a success.
    result.error = message;
    return result;
}

CameraChoiceParse success(CameraChoice::Kind kind, QString argument = {})
{
    CameraChoiceParse result;
    result.choice = CameraChoice{kind, std::move(argument)};
    return result;
}

} // namespace

CameraChoiceParse parseCameraChoice(const QString& text)
{
    const QString choice = text.trimmed();
    if (choice.isEmpty() || choice == QLatin1String("camera"))
        return success(CameraChoice::Kind::Device);
    if (choice == QLatin1String("test-pattern"))
        return success(CameraChoice::Kind::TestPattern);
    if (choice == QLatin1String("none"))
        return success(CameraChoice::Kind::None);

    static const QLatin1String filePrefix("file:");
    static const QLatin1String devicePrefix("device:");
    if (choice.startsWith(filePrefix)) {
        QString path = choice.mid(filePrefix.size());
        if (path.isEmpty())
            return failure(QCoreApplication::translate("camera", "The camera option \"file:\" needs the path of a picture."));
        // Just the user's own home is expanded: "~/a.png" becomes the home path plus "/a.png", as
        // mid(1) keeps the slash, while "~name/a.png" stays as written.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        return success(CameraChoice::Kind::File, path);
    }
    if (choice.startsWith(devicePrefix)) {
        // Trimmed again because spaces may follow the colon: "device: Front" gives "Front".
        const QString name = choice.mid(devicePrefix.size()).trimmed();
        if (name.isEmpty())
            return failure(QCoreApplication::translate("camera", "The camera option \"device:\" needs the id or the name of a video input."));
        return success(CameraChoice::Kind::Device, name);
    }
    return failure(QCoreApplication::translate("camera", "Unknown camera \"%1\": use file:PATH, test-pattern, device:NAME, camera or none.").arg(choice));
}

} // namespace camera
