// The desktop's sharers: the album's names and failures, mail through the
// mail program, the clipboard, printing, the social accounts, and the
// send-finished notification after a share that went through, only then.
#include "tests/share/ShareFixture.h"

#include "platform/sharing/AlbumSaver.h"
#include "tests/common/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <unistd.h>

using namespace sharetest;
using sharing::AlbumSaver;
using sharing::DesktopSharers;
using sharing::SharerKind;

namespace {

QStringList jpegsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The desktop's sharers with the album in a scratch folder.
class DesktopSharersTest : public ShareFixture
{
protected:
    // The base class goes first, so that the desktop's sharers replace what it set up as the
    // shared ones. The album folder is named but not made: the first save has to create it.
    void SetUp() override
    {
        ShareFixture::SetUp();
        sharing::Sharers::setShared(desktop);
        DesktopSharers::setAlbumDirectory(album.path() + QStringLiteral("/Sunvale"));
    }
    void TearDown() override
    {
        DesktopSharers::setAlbumDirectory(QString());
        DesktopSharers::setMailProgram(QString());
        ShareFixture::TearDown();
    }
    // A job on the pool may hand its result to this thread as an event, and that event may start
    // another job, so waiting and event handling take turns. Programs that a share starts are not
    // waited for here.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }
    sharing::ShareItem item() const
    {
        sharing::ShareItem i;
        i.image = delegate.picture;
        return i;
    }
    // A program that records its arguments, one a line, and exits with `code`.
    QString fakeProgram(const QString& name, int code)
    {
        const QString path = tools.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The arguments go to a .part file that is renamed when complete, so a test that waits for
        // the .args file never reads half a list. $0 is the script's own path, which puts the
        // record next to the program.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.args\"\nexit " +
                QByteArray::number(code) + "\n");
        // The script is closed before it is started, since Linux refuses to run a file that is
        // still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Waits (really) until a file exists.
    static bool waitForFile(const QString& path)
    {
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(path) && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return QFileInfo::exists(path);
    }

    std::shared_ptr<DesktopSharers> desktop = std::make_shared<DesktopSharers>();
    QTemporaryDir album;
    QTemporaryDir tools;
};

} // namespace

// --- The album ------------------------------------------------------------------------------------

TEST(AlbumSaver, SavesInTheSameSecondNeverOverwrite)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Pictures/Sunvale"); // made on demand
    // One fixed time for all three saves makes their names collide: the first gets the plain name,
    // the second gets 2, 3 is taken by the foreign file, and so the third gets 4.
    const QDateTime t(QDate(2026, 12, 21), QTime(18, 5, 9));
    const AlbumSaver::Result a = AlbumSaver::save("first", folder, t);
    const AlbumSaver::Result b = AlbumSaver::save("second", folder, t);
    // A file someone else put there under the next name is left alone.
    QFile other(folder + QLatin1Char('/') + AlbumSaver::candidateName(t, 3));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("theirs");
    other.close();
    const AlbumSaver::Result c = AlbumSaver::save("third", folder, t);
    ASSERT_TRUE(a && b && c) << qPrintable(a.error + b.error + c.error);
    EXPECT_EQ(QFileInfo(a.path).fileName(), QStringLiteral("Sunvale 2026-12-21 18.05.09.jpg"));
    EXPECT_EQ(QFileInfo(b.path).fileName(), QStringLiteral("Sunvale 2026-12-21 18.05.09 2.jpg"));
    EXPECT_EQ(QFileInfo(c.path).fileName(), QStringLiteral("Sunvale 2026-12-21 18.05.09 4.jpg"));
    EXPECT_EQ(readAll(a.path), "first");
    EXPECT_EQ(readAll(b.path), "second");
    EXPECT_EQ(readAll(other.fileName()), "theirs");
    EXPECT_EQ(readAll(c.path), "third");
    EXPECT_EQ(AlbumSaver::recipePathFor(b.path), folder + QStringLiteral("/Sunvale 2026-12-21 18.05.09 2.sunvale.json"));
    // Nothing but the pictures is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(AlbumSaver, AnUnwritableFolderIsSaidAndLeavesNoFile)
{
    QTemporaryDir dir;
    // A file where the folder should be.
    QFile blocker(dir.path() + QStringLiteral("/NotAFolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path is taken by a file, so no folder can be made there, and the error has to name the
    // path.
    const AlbumSaver::Result blocked = AlbumSaver::save("picture", blocker.fileName());
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(blocked.error.contains(blocker.fileName())) << qPrintable(blocked.error);

    // Root may write whatever the permission bits say, so the rest would fail for it. The part
    // above has already run by then.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QString folder = dir.path() + QStringLiteral("/Sunvale");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const AlbumSaver::Result r = AlbumSaver::save("picture", folder);
    // Write permission comes back before the checks, so a failed one can't leave a locked folder
    // behind in the scratch directory.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(folder)) << qPrintable(r.error);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DesktopSharersTest, AlbumSaveWritesPictureAndRecipeAndSaysSaved)
{
    sharing::ShareItem i = item();
    QStringList recipes;
    i.writeRecipe = [&recipes](const QString& path, QString*) {
        recipes.append(path);
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("{}") == 2;
    };
    desktop->share(SharerKind::Album, i);
    EXPECT_EQ(kit::ActivityIndicator::shared()->mode(), kit::ActivityIndicator::Mode::Busy);
    EXPECT_EQ(sendFinished, 0);
    settle();
    const QString folder = album.path() + QStringLiteral("/Sunvale");
    const QStringList saved = jpegsIn(folder);
    ASSERT_EQ(saved.size(), 1);
    const QImage back(folder + QLatin1Char('/') + saved.first());
    EXPECT_EQ(back.size(), delegate.picture.size());
    // JPEG loses a little, so the saved picture may differ by up to 3 per channel instead of
    // matching exactly.
    EXPECT_LE(testsupport::maxChannelDifference(back.convertToFormat(QImage::Format_RGB32), delegate.picture), 3);
    ASSERT_EQ(recipes.size(), 1);
    EXPECT_EQ(recipes.first(), AlbumSaver::recipePathFor(folder + QLatin1Char('/') + saved.first()));
    EXPECT_EQ(kit::ActivityIndicator::shared()->mode(), kit::ActivityIndicator::Mode::Success);
    EXPECT_EQ(kit::ActivityIndicator::shared()->text(), QStringLiteral("Saved!"));
    EXPECT_EQ(sendFinished, 1);

    // This item has no recipe writer and is saved all the same. If it falls in the same second as
    // the first, it gets a numbered name, so there are two files either way.
    desktop->share(SharerKind::Album, item());
    settle();
    EXPECT_EQ(jpegsIn(folder).size(), 2);
    EXPECT_EQ(sendFinished, 2);
}

TEST_F(DesktopSharersTest, AFailedAlbumSaveAlertsAndPostsNothing)
{
    // The album folder cannot be made: a file has its name.
    QFile blocker(album.path() + QStringLiteral("/Sunvale"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    desktop->share(SharerKind::Album, item());
    settle();
    EXPECT_EQ(sendFinished, 0);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first()->message().contains(QStringLiteral("cannot be written")));
    // The busy indicator has to go on failure too, or it would stay up along with the alert.
    EXPECT_FALSE(kit::ActivityIndicator::shared()->isShowing());
}

// --- Mail -----------------------------------------------------------------------------------------

TEST_F(DesktopSharersTest, MailHandsThePictureToTheMailProgramAsArguments)
{
    const QString program = fakeProgram(QStringLiteral("xdg-email"), 0);
    DesktopSharers::setMailProgram(program);
    sharing::ShareItem i = item();
    // The title holds characters that a shell acts on. It has to arrive as one argument,
    // unchanged; had a shell read it, `touch x` would have made the file that is checked for
    // below.
    i.title = QStringLiteral("Created by #Sunvale#; $(touch x)");
    i.link = QUrl(QStringLiteral("https://store.example/app/id123456789?mt=8"));
    desktop->share(SharerKind::Mail, i);
    settle();
    // settle() waits for the pool, not for the mail program, which runs as a process of its own.
    ASSERT_TRUE(waitForFile(program + QStringLiteral(".args")));
    const QStringList args = QString::fromUtf8(readAll(program + QStringLiteral(".args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Seven arguments: --utf8, --subject and the title, --body and the link, --attach and the
    // picture's path. The newline after the last one leaves an empty part, which SkipEmptyParts
    // drops.
    ASSERT_EQ(args.size(), 7) << qPrintable(args.join(QLatin1Char('|')));
    EXPECT_EQ(args.mid(0, 3), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), i.title}));
    EXPECT_EQ(args.mid(3, 2), (QStringList{QStringLiteral("--body"), i.link.toString()}));
    EXPECT_EQ(args[5], QStringLiteral("--attach"));
    EXPECT_EQ(QImage(args[6]).size(), delegate.picture.size());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
    QElapsedTimer t;
    t.start();
    // The record can be there before the notification has been posted, so the notification gets a
    // wait of its own.
    while (sendFinished == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(sendFinished, 1);
}

TEST_F(DesktopSharersTest, WithoutAMailClientThereIsAnAlert)
{
    // The program says it found no client (xdg-email exits non-zero).
    DesktopSharers::setMailProgram(fakeProgram(QStringLiteral("xdg-email"), 3));
    desktop->share(SharerKind::Mail, item());
    settle();
    QElapsedTimer t;
    t.start();
    while (alerts().isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->message(), QStringLiteral("No mail application is set up on this computer."));
    // Without this the old alert would end the second wait at once and still be counted below.
    closeAlerts();
    // And a program that is not there at all.
    DesktopSharers::setMailProgram(tools.filePath(QStringLiteral("missing")));
    desktop->share(SharerKind::Mail, item());
    settle();
    t.restart();
    while (alerts().isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(alerts().size(), 1);
    EXPECT_EQ(sendFinished, 0);
}

// --- Copy and print -------------------------------------------------------------------------------

TEST_F(DesktopSharersTest, CopyPutsTheImageAndItsFileOnTheClipboard)
{
    desktop->share(SharerKind::Copy, item());
    settle();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), delegate.picture.size());
    ASSERT_EQ(data->urls().size(), 1);
    const QString file = data->urls().first().toLocalFile();
    EXPECT_EQ(QImage(file).size(), delegate.picture.size());
    // GNOME's file manager reads this format: the word copy on the first line, then the file URLs.
    EXPECT_TRUE(data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile://"));
    EXPECT_EQ(sendFinished, 1);
}

TEST(PrintLayout, ThePictureIsFittedToThePageAndCentred)
{
    struct Case {
        QSizeF picture;
        QRectF page;
        QRectF expected;
    };
    // The scale is the smaller of page width / picture width and page height / picture height. 400
    // x 200 on 600 x 800: min(1.5, 4) = 1.5 gives 600 x 300, and y is (800 - 300) / 2 = 250. In
    // the last case the page starts at x 10, so x is 10 + (800 - 150) / 2 = 335.
    const Case cases[] = {
        {{3000, 3000}, {0, 0, 600, 800}, {0, 100, 600, 600}},
        {{400, 200}, {0, 0, 600, 800}, {0, 250, 600, 300}},
        {{100, 400}, {10, 20, 800, 600}, {335, 20, 150, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopSharers::fitToPage(c.picture, c.page), c.expected);
    // An empty picture has no ratio to fit, so the answer is a null rectangle and not a division
    // by zero.
    EXPECT_TRUE(DesktopSharers::fitToPage({0, 0}, {0, 0, 600, 800}).isNull());
}

TEST_F(DesktopSharersTest, PrintOpensThePreviewAndOnlyAPrintCountsAsShared)
{
    // A dialog that was closed may still be among the top-level widgets, so only a visible one
    // counts.
    auto previewDialog = [] {
        QPrintPreviewDialog* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible())
                found = d;
        return found;
    };
    // Cancelling comes first because sendFinished adds up: after the cancelled preview it must
    // still be 0, and after the print 1.
    for (bool printed : {false, true}) {
        SCOPED_TRACE(printed);
        desktop->share(SharerKind::Print, item());
        QCoreApplication::processEvents();
        QPrintPreviewDialog* dialog = previewDialog();
        ASSERT_TRUE(dialog);
        if (printed)
            dialog->accept();
        else
            dialog->reject();
        QCoreApplication::processEvents();
        EXPECT_EQ(sendFinished, printed ? 1 : 0);
    }
}

TEST(PrintLayout, PrintsToPdf)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("picture.pdf"));
    printer.setOutputFileName(pdf);
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(Qt::red);
    sharing::printPicture(printer, picture);
    const QByteArray bytes = readAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // An /Image entry shows that the picture itself went into the PDF; an empty page would start
    // with %PDF as well.
    EXPECT_TRUE(bytes.contains("/Image"));
}

// --- Social accounts ------------------------------------------------------------------------------

TEST_F(DesktopSharersTest, SocialPostsGoThroughAvailableAccountsOnly)
{
    EXPECT_FALSE(desktop->canShare(SharerKind::Instagram));
    sharing::ShareItem i = item();
    i.title = QStringLiteral("Created by #Sunvale#");
    // This attempt is refused with an alert and no post. The counts of 1 further down, for posts
    // and for sendFinished, show that it left nothing behind.
    desktop->share(SharerKind::Twitter, i);
    EXPECT_EQ(sendFinished, 0);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->message(), QStringLiteral("Twitter is not available on this computer."));
    closeAlerts();

    accounts->available = {int(social::Service::Instagram)};
    EXPECT_TRUE(desktop->canShare(SharerKind::Instagram));
    // Posting needs no settle(): the accounts have the text and the full-size picture by the time
    // share() returns.
    desktop->share(SharerKind::Instagram, i);
    ASSERT_EQ(accounts->posts.size(), 1);
    EXPECT_EQ(accounts->posts.first().service, social::Service::Instagram);
    EXPECT_EQ(accounts->posts.first().text, i.title);
    EXPECT_EQ(accounts->posts.first().size, delegate.picture.size());
    EXPECT_EQ(sendFinished, 1);
}

TEST(DesktopAccounts, OfferNoServiceOnTheDesktop)
{
    // With no accounts set, current() falls back to the desktop's own, which have to say no to
    // each of the three services.
    social::Accounts::setCurrent(nullptr);
    for (auto s : {social::Service::Facebook, social::Service::Twitter, social::Service::Instagram})
        EXPECT_FALSE(social::Accounts::current().isAvailable(s));
}
