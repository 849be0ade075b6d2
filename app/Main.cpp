// sunvale: the photo application.
//   --device phone|phone-tall|tablet   emulated device (default tablet)
//   --scale 1|2                        pixels per point (default: the monitor's)
//   --system-version V                 system version (default 7.0)
//   --camera file:PATH|test-pattern|none|camera|device:NAME
//                                      camera source (default: the setting
//                                      "camera/source", else the real camera)
//   PHOTO                              a picture to start editing at once, or
//                                      a recipe (NAME.json) to edit again
//   URL                                a URL on which Facebook or WeChat returns
// One instance runs per user session: a later start hands its photo, recipe
// or URL to the running one, which opens it and comes to the front.
// Image files and recipes dropped on the window are opened the same way.
// SUNVALE_REPORT_FIRST_FRAME=1 prints a line when the first preview frame has
// arrived; SUNVALE_REPORT_FIRST_FRAME=exit prints it and quits.
#include "app/AppDelegate.h"
#include "platform/wechat/WXApi.h"
#include "app/DesktopSession.h"
#include "app/Limits.h"
#include "app/ViewController.h"
#include "edit/ImageFilter.h"
#include "edit/PreviewChain.h"
#include "styling/FontManager.h"
#include "platform/camera/CameraFactory.h"
#include "platform/instance/SingleInstance.h"
#include "platform/camera/CameraChoice.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

const char* const kUsage =
    "usage: sunvale [--device phone|phone-tall|tablet] [--scale 1|2] [--system-version V]\n"
    "               [--camera file:PATH|test-pattern|none|camera|device:NAME] [PHOTO | RECIPE.json | URL]\n";

int usageError(const QString& message)
{
    std::fprintf(stderr, "sunvale: %s\n%s", qPrintable(message), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    imageio::installQuietImageReading();
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sunvale"));
    QApplication::setApplicationVersion(QStringLiteral(SUNVALE_VERSION));
    desktop::applyIdentity();
    // The stand-ins for the recommended fonts, before any font is looked up.
    FontManager::loadFontConfiguration();

    kit::Application application(QApplication::arguments());
    if (!application.isValid())
        return usageError(application.errorMessage());

    QString cameraChoice;
    QString photo;
    const QStringList rest = application.options().remaining;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QString& arg = rest.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--camera") || arg.startsWith(QLatin1String("--camera="))) {
            if (arg == QLatin1String("--camera")) {
                if (i + 1 >= rest.size())
                    return usageError(QStringLiteral("--camera needs a value"));
                cameraChoice = rest.at(++i);
            } else {
                cameraChoice = arg.mid(9);
            }
            const camera::CameraChoiceParse parsed = camera::parseCameraChoice(cameraChoice);
            if (cameraChoice.isEmpty() || !parsed)
                return usageError(parsed.error.isEmpty() ? QStringLiteral("--camera needs a value") : parsed.error);
        } else if (!arg.startsWith(QLatin1Char('-')) && photo.isEmpty()) {
            // A URL that names no file (a sharing service's return) opens nothing.
            photo = desktop::fileArgument(arg);
        } else {
            return usageError(QStringLiteral("unknown argument \"%1\"").arg(arg));
        }
    }

    // A running instance takes over what this start was asked to open.
    QStringList toOpen;
    if (!photo.isEmpty())
        toOpen << AppDelegate::launchItem(photo);
    instance::SingleInstance single(instance::SingleInstance::defaultSocketPath());
    if (single.start(toOpen) == instance::SingleInstance::Role::Secondary)
        return 0;

    desktop::chooseImageScale(application.options());
    ImageFilter::setDisplayScale(kit::Device::scale());
    applyConfiguredLimits();

    // The camera is chosen before the main screen asks for it; one that cannot
    // be had leaves the preview empty until a photo is picked.
    const QSettings settings(kit::UserDefaults::defaultFile(), QSettings::IniFormat);
    camera::CameraCreation creation = camera::createConfiguredCamera(cameraChoice, settings);
    if (!creation.error.isEmpty())
        std::fprintf(stderr, "sunvale: %s Starting without a camera.\n", qPrintable(creation.error));
    std::shared_ptr<gpu::CameraSource> source = std::move(creation.source);
    PreviewChain::setCameraFactory([source]() mutable { return std::exchange(source, nullptr); });

    desktop::setUpWindow(application.window());
    desktop::installQuitPaths(application.window());

    // WeChat on the desktop: the stand-in over the "weixin" URL handler.
    wechat::installChatService();
    AppDelegate delegate;
    if (!delegate.didFinishLaunching())
        return 1;
    ViewController* mainScreen = delegate.viewController().get();
    mainScreen->acceptPhotoDrops(delegate.window());
    mainScreen->acceptKeys(delegate.window());
    if (!toOpen.isEmpty()) {
        // Once the window is up, as if the photo had been picked.
        QTimer::singleShot(0, qApp, [&delegate, toOpen] { delegate.open(toOpen); });
    }
    QObject::connect(&single, &instance::SingleInstance::received, &delegate, &AppDelegate::openHandedOver);

    const QByteArray report = qgetenv("SUNVALE_REPORT_FIRST_FRAME");
    if (!report.isEmpty() && report != "0") {
        const bool quit = report == "exit";
        if (PreviewView* preview = mainScreen->preview().captureView()) {
            // Reported once the first frame has been drawn, not just received.
            auto reported = std::make_shared<bool>(false);
            preview->setPaintObserver([reported, sinceStart, quit]() {
                if (*reported)
                    return;
                *reported = true;
                std::printf("sunvale: first preview frame after %lld ms\n", (long long)sinceStart.elapsed());
                std::fflush(stdout);
                if (quit)
                    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
        }
    }

    // The camera stops first, so no frame is in flight while the screen goes.
    desktop::stopWhenQuitting(qApp, [mainScreen] { mainScreen->preview().stopCamera(); });
    return desktop::exitPromptly(QApplication::exec());
}
