// The fonts fontNamed keeps between calls: the same name and size give the
// same font, other sizes and other application fonts are not confused with
// it, and a font registered later replaces what a name gave before.
#include "styling/FontManager.h"
#include "tests/styling/FontFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FontCache, EachSizeGetsItsOwnFont)
{
    struct Case {
        const char* name;
        qreal size;
        int pixelSize;     // -1: set through the point size
        qreal pointSize;   // when pixelSize is -1
    };
    const Case cases[] = {
        {"DejaVu Serif", 20, 20, 0}, {"DejaVu Serif", 36, 36, 0}, {"DejaVu Serif", 20.5, -1, 20.5 * 0.75},
        {"No Such Font 41", 20, 20, 0}, {"No Such Font 41", 36, 36, 0}, {"Other Missing Font", 20, 20, 0},
    };
    // Twice round: the second time every font comes from what the first made.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << c.size << ", round " << round);
            const QFont font = FontManager::fontNamed(c.name, c.size);
            EXPECT_EQ(font.pixelSize(), c.pixelSize);
            if (c.pixelSize < 0) {
                EXPECT_DOUBLE_EQ(font.pointSizeF(), c.pointSize);
            }
        }
    }
    EXPECT_EQ(QFontInfo(FontManager::fontNamed("DejaVu Serif", 36)).family(), "DejaVu Serif");
    EXPECT_EQ(FontManager::fontNamed("DejaVu Serif", 20), FontManager::fontNamed("DejaVu Serif", 20));
}

TEST(FontCache, UnknownNamesFollowTheApplicationFont)
{
    const QFont saved = QGuiApplication::font();
    const QString before = QFontInfo(FontManager::fontNamed("No Such Font 42", 20)).family();
    EXPECT_EQ(before, QFontInfo(saved).family());

    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Serif")));
    const QFont after = FontManager::fontNamed("No Such Font 42", 20);
    QGuiApplication::setFont(saved);
    EXPECT_EQ(QFontInfo(after).family(), "DejaVu Serif");
    EXPECT_EQ(after.pixelSize(), 20);
    // A name that resolves is not affected by the application font.
    EXPECT_EQ(QFontInfo(FontManager::fontNamed("DejaVu Sans Mono", 20)).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(FontManager::fontNamed("No Such Font 42", 20)).family(), before);
}

// Documents in a scratch folder for the one test that registers fonts.
class ScratchDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.push_back({name, qgetenv(name)});
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath("data") && root.mkpath("config") && root.mkpath("Documents"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
        QFile dirs(root.filePath("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(root.filePath("Documents")) + "\"\n");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    bool addUserFont(const QString& file, const QByteArray& bytes)
    {
        const QString path = m_root.path() + "/Documents/Sunvale/" + file;
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_root;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(ScratchDocuments, AFontRegisteredLaterReplacesTheDefaultANameGaveBefore)
{
    const QString fallback = QFontInfo(QGuiApplication::font()).family();
    // Drawn (so its engine is loaded) while the name is still unknown.
    const QFont unknown = FontManager::fontNamed("SvCachSans", 20);
    EXPECT_EQ(QFontInfo(unknown).family(), fallback);

    const QByteArray dejaVu = fontfiles::readAll(fontfiles::dejaVuSans());
    ASSERT_FALSE(dejaVu.isEmpty());
    ASSERT_TRUE(addUserFont("SvCach.ttf", fontfiles::renamed(dejaVu, "SvCach")));
    ASSERT_EQ(FontManager::getCustomFonts(), QStringList{"SvCachSans"});

    EXPECT_EQ(QFontInfo(FontManager::fontNamed("SvCachSans", 20)).family(), "SvCach Sans");
    EXPECT_EQ(QFontInfo(FontManager::fontNamed("SvCachSans", 36)).family(), "SvCach Sans");
}

} // namespace
