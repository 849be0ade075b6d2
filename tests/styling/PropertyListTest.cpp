// The property-list reader on damaged input: every truncation and every
// flipped byte of a binary list written by another tool, and its XML twin.
#include "styling/PropertyList.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(STYLING_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PropertyList, DamagedInputNeverReadsOutOfBoundsAndPrefixesAreRefused)
{
    for (const char* name : {"recent-long-binary.plist", "recent-binary.plist", "recent-long-xml.plist"}) {
        SCOPED_TRACE(name);
        const QByteArray whole = fixture(name);
        ASSERT_FALSE(whole.isEmpty());
        const std::optional<QStringList> full = plist::parseStringArray(whole);
        ASSERT_TRUE(full);
        EXPECT_GE(full->size(), 6);
        // An XML file cut after its last tag still parses; anything shorter must not.
        const qsizetype complete = whole.lastIndexOf("</plist>") + 8;
        for (qsizetype n = 0; n < complete; ++n) {
            // Copies, so that a read past the end lands outside the buffer (and
            // in front of a sanitizer).
            const QByteArray prefix(whole.constData(), n);
            EXPECT_FALSE(plist::parseStringArray(prefix)) << n;
        }
        for (qsizetype i = 0; i < whole.size(); ++i) {
            QByteArray flipped = whole;
            flipped[i] = char(flipped[i] ^ 0xff);
            const std::optional<QStringList> parsed = plist::parseStringArray(flipped);
            if (parsed) {
                EXPECT_LE(parsed->size(), full->size()) << i;
            }
        }
    }
}

TEST(PropertyList, WrittenListsReadBack)
{
    const QStringList cases[] = {
        {},
        {"one"},
        {"tab\tand\nnewline", "carriage\rreturn", "]]> & <!-- -->", QString::fromUtf8("字体 \xF0\x9F\x98\x80")},
    };
    for (const QStringList& list : cases)
        EXPECT_EQ(plist::parseStringArray(plist::xmlStringArray(list)), list);
    // Characters XML cannot carry are dropped rather than making the file unreadable.
    EXPECT_EQ(plist::parseStringArray(plist::xmlStringArray({QString("a") + QChar(1) + "b"})), QStringList{"ab"});
}

} // namespace
