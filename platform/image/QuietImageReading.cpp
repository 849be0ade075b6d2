// Keeps Qt's picture readers' console messages to themselves; see ImageCodec.h.
#include "platform/image/ImageCodec.h"

#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace imageio {
namespace {

QtMessageHandler gPrevious = nullptr;

// The categories Qt's readers log under in Qt 6.4: qt.gui.imageio for the PNG
// reader (libpng's warnings come through it, as info messages) and
// QImageReader's own notes, qt.gui.imageio.jpeg/.gif/.ico for the plugins, and
// qt.gui.icc for the colour profile parser the readers hand embedded profiles to.
bool fromPictureReading(const char* category)
{
    if (!category)
        return false;
    constexpr const char kImageIo[] = "qt.gui.imageio";
    constexpr std::size_t kImageIoLength = sizeof(kImageIo) - 1;
    if (std::strncmp(category, kImageIo, kImageIoLength) == 0)
        return category[kImageIoLength] == '\0' || category[kImageIoLength] == '.';
    return std::strcmp(category, "qt.gui.icc") == 0;
}

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg && fromPictureReading(context.category))
        return;
    gPrevious(type, context, message);
}

} // namespace

void installQuietImageReading()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIntValue("SUNVALE_DEBUG_IMAGEIO") != 0)
            return;
        // The previous handler is taken (and Qt's default put in its place for
        // the moment) before ours can be called; Qt hands back its default
        // handler when none was installed, so gPrevious is never null.
        gPrevious = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(quietHandler);
    });
}

} // namespace imageio
