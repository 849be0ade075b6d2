#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never need a display; the offscreen platform renders like a real one.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every test process gets its own home for the app's files: the cache file, the
    // settings and the temporary directory are single fixed paths, and ctest runs
    // tests side by side. It also keeps tests away from the user's own settings.
    QTemporaryDir home;
    if (home.isValid()) {
        const QDir root(home.path());
        for (const char* sub : {"runtime", "cache", "config", "data", "Pictures", "Documents"})
            root.mkpath(QLatin1String(sub));
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toUtf8());
        qputenv("XDG_CACHE_HOME", root.filePath("cache").toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
        qputenv("XDG_PICTURES_DIR", root.filePath("Pictures").toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", root.filePath("Documents").toUtf8());
    }

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
