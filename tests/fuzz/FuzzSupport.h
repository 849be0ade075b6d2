#pragma once
// Shared bits of the fuzz harnesses: a quiet Qt, and a loud stop when a
// property that must hold does not.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

// Qt's readers warn on stderr about every damaged file; the fuzzer feeds
// nothing else.
inline void silenceQt()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Stops the run with a message; libFuzzer saves the input as a crash.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

// One file in a private temporary folder that each input is written to, for
// the entry points that read files.
class ScratchFile
{
public:
    explicit ScratchFile(const QString& name) : m_dir(std::make_unique<QTemporaryDir>())
    {
        if (!m_dir->isValid())
            fail("no temporary folder");
        m_path = m_dir->filePath(name);
    }

    const QString& path() const { return m_path; }

    // Replaces the file's contents with the input; its path.
    const QString& write(const std::uint8_t* data, std::size_t size) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file");
        return m_path;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

} // namespace fuzz
