// sunvale-appicon: renders the application icon, drawn as an SVG, to the PNG
// sizes desktops look for, in the icon theme's folder layout:
//
//   sunvale-appicon ICON.svg OUT_DIR NAME
//
// writes OUT_DIR/<n>x<n>/apps/NAME.png for every size below. The build runs it.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

bool writePng(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: sunvale-appicon ICON.svg OUT_DIR NAME\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "sunvale-appicon: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir out(args.at(2));
    int failures = 0;
    for (int size : kSizes) {
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(dir)) {
            std::fprintf(stderr, "sunvale-appicon: cannot create %s\n", qPrintable(out.filePath(dir)));
            return 1;
        }
        // Drawn at the size itself rather than scaled down from a large
        // picture, so edges land on whole pixels as well as the shapes allow.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString path = out.filePath(dir + QLatin1Char('/') + args.at(3) + QStringLiteral(".png"));
        if (!writePng(image.convertToFormat(QImage::Format_ARGB32), path)) {
            std::fprintf(stderr, "sunvale-appicon: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
