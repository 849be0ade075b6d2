// The generator: same bytes on every run and with any number of threads, the subset it
// is asked for and nothing else, and clear failures.
#include "tests/common/TestSupport.h"
#include "tests/resources/ResourceTestSupport.h"
#include "tools/resgen/DetMath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace restest;

namespace {

int runGenerator(const QStringList& args, QString* err = nullptr)
{
    QProcess gen;
    gen.start(QStringLiteral(SUNVALE_RESGEN_BINARY), args);
    if (!gen.waitForFinished(120000))
        return -1;
    if (err)
        *err = QString::fromUtf8(gen.readAllStandardError());
    return gen.exitStatus() == QProcess::NormalExit ? gen.exitCode() : -1;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList kSubset = {"Rays7.jpg", "RaysT7.jpg", "Rays41.jpg", "lookup9.png", "Filter12.jpg"};

} // namespace

TEST(Generator, SameBytesOnEveryRunAndThreadCount)
{
    QTemporaryDir a, b;
    ASSERT_EQ(runGenerator({"--out", a.path(), "--only", kSubset.join(','), "--jobs", "1"}), 0);
    ASSERT_EQ(runGenerator({"--out", b.path(), "--only", kSubset.join(','), "--jobs", "4"}), 0);
    for (const QString& name : kSubset) {
        const QByteArray first = fileBytes(QDir(a.path()).filePath(name));
        ASSERT_FALSE(first.isEmpty()) << name.toStdString();
        EXPECT_EQ(first, fileBytes(QDir(b.path()).filePath(name))) << name.toStdString();
        // ... and the same as what the build put into the resources.
        EXPECT_EQ(first, resourceBytes(name)) << name.toStdString();
    }
}

TEST(Generator, WritesOnlyWhatItIsAskedFor)
{
    QTemporaryDir dir;
    ASSERT_EQ(runGenerator({"--out", dir.path(), "--only", "RaysT3.jpg,lookup0.png"}), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"RaysT3.jpg", "lookup0.png"}));
}

TEST(Generator, RefusesUnknownNamesAndUnwritableFolders)
{
    QTemporaryDir dir;
    QString err;
    EXPECT_EQ(runGenerator({"--out", dir.path(), "--only", "Rays51.jpg"}, &err), 2);
    EXPECT_TRUE(err.contains("Rays51.jpg"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(runGenerator({"--only", "Rays1.jpg"}), 2);

    // A folder that cannot be created: its parent is a plain file.
    QFile blocker(QDir(dir.path()).filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_NE(runGenerator({"--out", QDir(dir.path()).filePath("file/sub"), "--only", "lookup0.png"}), 0);
}

// The generator's own arithmetic stands in for the C library's so that every machine
// gets the same bits; it must still be right.
TEST(GeneratorMath, MatchesTheLibraryFunctions)
{
    using namespace resgen;
    for (double x : {-30.0, -5.5, -1.0, -0.3, 0.0, 1e-6, 0.5, 1.0, 2.7, 10.0, 80.0})
        EXPECT_NEAR(dexp(x) / std::exp(x), 1.0, 1e-13) << x;
    for (double x : {1e-9, 0.01, 0.5, 0.7071, 1.0, 1.5, 2.0, 10.0, 12345.6})
        EXPECT_NEAR(dlog(x), std::log(x), 1e-13) << x;
    for (double x : {-100.0, -7.0, -3.2, -1.5707963, -0.7, 0.0, 0.4, 0.78539816, 2.2, 3.14159265, 4.0, 9.9, 250.0}) {
        EXPECT_NEAR(dsin(x), std::sin(x), 1e-12) << x;
        EXPECT_NEAR(dcos(x), std::cos(x), 1e-12) << x;
    }
    for (double y : {-2.0, -1.0, -0.1, 0.0, 0.3, 1.0, 5.0})
        for (double x : {-3.0, -1.0, -0.2, 0.0, 0.25, 1.0, 4.0}) {
            if (x == 0.0 && y == 0.0)
                continue;
            EXPECT_NEAR(datan2(y, x), std::atan2(y, x), 1e-12) << y << ", " << x;
        }
    EXPECT_NEAR(dpow(0.3, 2.2), std::pow(0.3, 2.2), 1e-13);
}

TEST(GeneratorMath, RandomSequenceIsFixed)
{
    resgen::Rng a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const double u = a.uniform();
        EXPECT_EQ(u, b.uniform());
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    EXPECT_NE(resgen::Rng(42).next(), c.next());
    // splitmix64's published first output for seed 0.
    EXPECT_EQ(resgen::Rng(0).next(), 0xE220A8397B1DCDAFull);
}
