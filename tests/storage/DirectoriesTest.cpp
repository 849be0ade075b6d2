/*
 * Checks on a real directory tree where the storage functions place their directories, which
 * existing paths they accept, and that a write leaves either the old content or the new. Each test
 * starts with HOME and the XDG variables pointing into a scratch root, then sets variables or
 * plants files, links and directories before it calls storage and looks at the disk. The
 * environment belongs to the whole process, so the fixture saves it first and restores it
 * afterwards. Some checks need root to give a directory away and others need an ordinary user, so
 * one run does not cover both.
 */
#include "platform/storage/Directories.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points every location the storage functions read at a fresh scratch tree
// and puts the environment back afterwards.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saving has to come before the first change below. The flag is stored as well, because
        // qgetenv returns an empty value both for an unset variable and for an empty one.
        for (const char* name : kVariables)
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        root_ = testsupport::scratch().path();
        qputenv("HOME", QFile::encodeName(root_ + "/home"));
        QDir().mkpath(root_ + "/home");
        // Left unset so that tests see the defaults under HOME unless they set a variable
        // themselves.
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_ + "/home/.config"));
    }
    void TearDown() override
    {
        for (const auto& v : saved_) {
            if (v.wasSet)
                qputenv(v.name, v.value);
            else
                qunsetenv(v.name);
        }
    }

    // Uses lstat, so a link reports on itself and not on its target. The mask keeps the setuid,
    // setgid and sticky bits, and the -1 for a missing path equals no real mode.
    static int mode(const QString& path)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 07777);
    }
    static bool isRoot() { return ::geteuid() == 0; }

    QString root_;

private:
    // Any variable that a test or SetUp changes must be listed here, or the change leaks into the
    // tests that follow.
    static constexpr const char* kVariables[] = {"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                                 "XDG_CONFIG_HOME"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

TEST_F(StorageTest, TemporaryDirectoryPrefersOwnRuntimeDirectory)
{
    const QString runtime = root_ + "/run";
    QDir().mkpath(runtime);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const QString dir = storage::temporaryDirectory();
    EXPECT_EQ(dir, runtime + "/sunvale");
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(mode(dir), 0700);
}

TEST_F(StorageTest, TemporaryDirectoryFallsBackToCacheWhenRuntimeDirectoryIsUnusable)
{
    const QString cache = root_ + "/cache";
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString expected = cache + "/sunvale/tmp";

    struct Case {
        const char* what;
        QByteArray runtime;
    };
    // The file for the last case is created below, before the loop runs; without it that case
    // would only repeat "missing".
    const Case cases[] = {
        {"relative", "run"},
        {"missing", QFile::encodeName(root_ + "/no-such-dir")},
        {"a file", QFile::encodeName(root_ + "/plain-file")},
    };
    QFile file(root_ + "/plain-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    for (const Case& c : cases) {
        qputenv("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(storage::temporaryDirectory(), expected) << c.what;
    }
    EXPECT_EQ(mode(expected), 0700);

    // Only root can give a directory to another owner, so this part is left out for ordinary
    // users.
    if (isRoot()) {
        const QString foreign = root_ + "/foreign-run";
        QDir().mkpath(foreign);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
        EXPECT_EQ(storage::temporaryDirectory(), expected) << "owned by another user";
        // An unsuitable runtime directory must be rejected before anything is created in it.
        EXPECT_FALSE(QFileInfo::exists(foreign + "/sunvale"));
    }
}

TEST_F(StorageTest, TemporaryDirectoryDefaultsUnderHomeCache)
{
    // SetUp has unset both the runtime and the cache variable, so the path is built from HOME
    // alone.
    const QString dir = storage::temporaryDirectory();
    EXPECT_EQ(dir, root_ + "/home/.cache/sunvale/tmp");
    EXPECT_EQ(mode(dir), 0700);
}

TEST_F(StorageTest, LooserTemporaryDirectoryIsTightened)
{
    const QString cache = root_ + "/cache";
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString dir = cache + "/sunvale/tmp";
    QDir().mkpath(dir);
    // Starts from a world-writable directory with the sticky bit. As mode() keeps that bit, the
    // 0700 expected below means it was cleared too.
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 01777), 0);

    EXPECT_EQ(storage::temporaryDirectory(), dir);
    EXPECT_EQ(mode(dir), 0700);
}

TEST_F(StorageTest, LinkedOrNonDirectoryTemporaryPathIsRefused)
{
    const QString cache = root_ + "/cache";
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString dir = cache + "/sunvale/tmp";
    QDir().mkpath(cache + "/sunvale");

    // A link to a perfectly private directory of ours is still refused: whoever
    // planted it could re-point it later.
    const QString target = root_ + "/elsewhere";
    QDir().mkpath(target);
    ::chmod(QFile::encodeName(target).constData(), 0700);
    ASSERT_TRUE(QFile::link(target, dir));
    // Refusal is reported as an empty string. There is no fallback to another location.
    EXPECT_EQ(storage::temporaryDirectory(), QString());
    EXPECT_EQ(mode(target), 0700);

    // Removing a link deletes the link and leaves its target, which frees the path for a regular
    // file.
    QFile::remove(dir);
    QFile file(dir);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(storage::temporaryDirectory(), QString());

    // Dangling link: creating the directory must not follow it either.
    QFile::remove(dir);
    ASSERT_TRUE(QFile::link(root_ + "/not-yet", dir));
    EXPECT_EQ(storage::temporaryDirectory(), QString());
    // A link whose target is missing could otherwise cause a directory to be made at a place of
    // the link's choosing.
    EXPECT_FALSE(QFileInfo::exists(root_ + "/not-yet"));
}

TEST_F(StorageTest, ForeignTemporaryDirectoryIsRefused)
{
    if (!isRoot())
        GTEST_SKIP() << "needs to hand a directory to another user";
    // The runtime directory itself belongs to the caller and is acceptable; only the subdirectory
    // inside it is foreign. The call then fails outright and does not move on to the cache.
    const QString runtime = root_ + "/run";
    const QString dir = runtime + "/sunvale";
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0777);
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    EXPECT_EQ(storage::temporaryDirectory(), QString());
    EXPECT_EQ(mode(dir), 0777) << "someone else's directory is left alone";
}

TEST_F(StorageTest, LibraryAndDocumentsDirectoriesAreCreatedOnDemand)
{
    EXPECT_EQ(storage::libraryDirectory(), root_ + "/home/.local/share/sunvale");
    EXPECT_EQ(storage::documentsDirectory(), root_ + "/home/Documents/Sunvale");
    EXPECT_TRUE(QFileInfo(root_ + "/home/.local/share/sunvale").isDir());
    EXPECT_TRUE(QFileInfo(root_ + "/home/Documents/Sunvale").isDir());

    // The calls above already returned the default paths, so the new results below also show that
    // the locations are looked up again on each call.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + "/data"));
    QDir().mkpath(root_ + "/home/.config");
    QFile dirs(root_ + "/home/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The value holds a literal $HOME, which has to be expanded to the scratch home for the path
    // expected below.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    dirs.close();

    EXPECT_EQ(storage::libraryDirectory(), root_ + "/data/sunvale");
    EXPECT_EQ(storage::documentsDirectory(), root_ + "/home/Papers/Sunvale");
    EXPECT_TRUE(QFileInfo(root_ + "/home/Papers/Sunvale").isDir());
}

TEST_F(StorageTest, WriteFileAtomicallyReplacesContent)
{
    const QString path = root_ + "/file.bin";
    ASSERT_TRUE(storage::writeFileAtomically(path, "first version, longer"));
    // The second content is shorter, so leftovers of the first would show up at the end of the
    // file.
    ASSERT_TRUE(storage::writeFileAtomically(path, "second"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    // Hidden files are listed too, so that a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(root_).entryList(QDir::Files | QDir::Hidden), QStringList{"file.bin"});
}

TEST_F(StorageTest, FailedWriteLeavesOldContentAndNoPartialFile)
{
    const QString path = root_ + "/photo.pic";
    ASSERT_TRUE(storage::writeFileAtomically(path, "old"));

    // A file-size limit makes the write fail half-way, for root as well.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error that the function can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // One mebibyte against a limit of 4096 bytes fails after the first part is written. The result
    // is kept in a variable so that limit and handler are restored before any expectation can
    // produce output.
    const bool written = storage::writeFileAtomically(path, QByteArray(1 << 20, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(root_).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.pic"});
}

TEST_F(StorageTest, WriteIntoUnwritableOrMissingDirectoryFails)
{
    // The parent directory is missing and the write is expected to fail, not to create it.
    EXPECT_FALSE(storage::writeFileAtomically(root_ + "/missing/file.bin", "x"));
    EXPECT_FALSE(storage::writeFileAtomically(QString(), "x"));
    QDir().mkpath(root_ + "/adir");
    EXPECT_FALSE(storage::writeFileAtomically(root_ + "/adir", "x")) << "a directory is not replaced";
    EXPECT_TRUE(QFileInfo(root_ + "/adir").isDir());

    // The checks above have already run for root as well; only the part below is skipped, since
    // root ignores the directory's mode.
    if (isRoot())
        GTEST_SKIP() << "root writes into read-only directories";
    const QString locked = root_ + "/locked";
    QDir().mkpath(locked);
    // The file exists and stays writable, so only the directory's missing write permission can
    // make the next write fail. Replacing a file through a temporary one needs that permission.
    ASSERT_TRUE(storage::writeFileAtomically(locked + "/file.bin", "old"));
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    EXPECT_FALSE(storage::writeFileAtomically(locked + "/file.bin", "new"));
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    QFile file(locked + "/file.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    // Just file.bin may be left, with no partial file beside it.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
