// sunvale-iconsgen: draws the hand-made control images. Run it once after changing a
// drawing and commit what it writes into resources/images:
//
//   sunvale-iconsgen --out resources/images [--sheet contact-sheet.png]
//   sunvale-iconsgen --list
//
// Every image is written at scale 1 ("Name.png") and 2 ("Name@2x.png").
#include "tools/iconsgen/Icons.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

// Handles --list first and returns, whatever else is given; otherwise --out and --sheet can be
// used together. A file that fails is reported and counted, and the rest are still written. The
// exit status is 0 for success, 1 if anything could not be written and 2 if no task was given.
int main(int argc, char** argv)
{
    // Text outlines need fonts, which need a GUI application; no window is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable must be set before it runs; that
    // is what lets the tool work without a display.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the control images of the app."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder to write the images into."),
                                       QStringLiteral("dir"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"), QStringLiteral("Also write a contact sheet."),
                                         QStringLiteral("file"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the images and their sizes."));
    parser.addOptions({outOption, sheetOption, listOption});
    // Ends the program by itself for --help and for unknown options.
    parser.process(app);

    if (parser.isSet(listOption)) {
        for (const iconsgen::Icon& icon : iconsgen::icons())
            std::printf("%s %dx%d\n", qPrintable(icon.name), icon.points.width(), icon.points.height());
        return 0;
    }
    if (!parser.isSet(outOption) && !parser.isSet(sheetOption)) {
        std::fprintf(stderr, "sunvale-iconsgen: give --out DIR, --sheet FILE or --list\n");
        return 2;
    }

    int failures = 0;
    if (parser.isSet(outOption)) {
        const QDir dir(parser.value(outOption));
        // mkpath() creates missing parent folders too. If it fails, the run stops before anything
        // is drawn, the contact sheet included.
        if (!dir.exists() && !QDir().mkpath(dir.path())) {
            std::fprintf(stderr, "sunvale-iconsgen: cannot create %s\n", qPrintable(dir.path()));
            return 1;
        }
        for (const iconsgen::Icon& icon : iconsgen::icons())
            for (int scale : {1, 2}) {
                const QString name = iconsgen::fileName(icon.name, scale);
                const QByteArray bytes = iconsgen::encode(icon, iconsgen::render(icon, scale));
                // QSaveFile writes to a temporary file and replaces the real one only in commit(),
                // so a failure at any step leaves the previous image as it was. Empty bytes mean a
                // failed encoding and are caught before the file is opened.
                QSaveFile file(dir.filePath(name));
                if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
                    || !file.commit()) {
                    std::fprintf(stderr, "sunvale-iconsgen: cannot write %s\n", qPrintable(name));
                    ++failures;
                }
            }
    }
    // save() takes the image format from the file name's suffix. The sheet is drawn only if it was
    // asked for.
    if (parser.isSet(sheetOption) && !iconsgen::contactSheet().save(parser.value(sheetOption))) {
        std::fprintf(stderr, "sunvale-iconsgen: cannot write %s\n", qPrintable(parser.value(sheetOption)));
        ++failures;
    }
    return failures ? 1 : 0;
}
