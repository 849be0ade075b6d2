#pragma once
// Font files for the catalog tests and benchmarks: a free font of the system,
// and copies of it under other names.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <utility>

namespace fontfiles {

// A TrueType font every build machine has (fonts-dejavu-core).
inline QString dejaVuSans()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// `font` with every `from` ("DejaVu" unless given) in its naming table, in
// single-byte and in UTF-16 form, replaced by `tag` of the same length, so that family and PostScript name
// change ("DejaVu Sans" becomes "<tag> Sans", "DejaVuSans" becomes "<tag>Sans")
// and fontconfig and Qt see a font of its own.
inline QByteArray renamed(QByteArray font, const QByteArray& tag, const QByteArray& from = QByteArrayLiteral("DejaVu"))
{
    if (tag.size() != from.size() || font.size() < 12)
        return {};
    const auto u16 = [&](int at) { return (uchar(font[at]) << 8) | uchar(font[at + 1]); };
    const auto u32 = [&](int at) { return (quint32(u16(at)) << 16) | quint32(u16(at + 2)); };
    const int tables = u16(4);
    for (int i = 0; i < tables; ++i) {
        const int record = 12 + 16 * i;
        if (record + 16 > font.size() || font.mid(record, 4) != "name")
            continue;
        const qsizetype start = qsizetype(u32(record + 8));
        const qsizetype end = qMin<qsizetype>(font.size(), start + qsizetype(u32(record + 12)));
        QByteArray wideFrom, wideTo;
        for (int k = 0; k < from.size(); ++k) {
            wideFrom += '\0';
            wideFrom += from[k];
            wideTo += '\0';
            wideTo += tag[k];
        }
        for (const auto& [a, b] : {std::pair{from, tag}, std::pair{wideFrom, wideTo}}) {
            for (qsizetype at = font.indexOf(a, start); at >= 0 && at + a.size() <= end; at = font.indexOf(a, at + 1))
                font.replace(at, b.size(), b);
        }
    }
    return font;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fontfiles
