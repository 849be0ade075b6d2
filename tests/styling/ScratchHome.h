#pragma once
// A scratch home for one test: the Library folder (the recent font list) and,
// through user-dirs.dirs, the Documents folder (user fonts, the folder the
// font help makes) lie in a fresh folder, never the user's own or another
// test's. The environment is put back when it goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace consoletest {

class ScratchHome
{
public:
    ScratchHome()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.append({name, qgetenv(name)});
        const QDir root(m_root.path());
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        QFile dirs(root.filePath(QStringLiteral("config/user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(root.filePath(QStringLiteral("Documents"))) + "\"\n");
        m_documents = root.filePath(QStringLiteral("Documents/Sunvale"));
    }
    ~ScratchHome()
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    QString documents() const { return m_documents; }

private:
    QTemporaryDir m_root;
    QList<QPair<const char*, QByteArray>> m_saved;
    QString m_documents;
};

} // namespace consoletest
