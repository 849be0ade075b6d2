// "Open In": the applications that open JPEG files from their desktop entries
// and the MIME associations, the Exec line's quoting and field codes, the
// launch without a shell, and the hub's menu or its alert.
#include "tests/share/ShareFixture.h"

#include "platform/kit/controls/Button.h"
#include "platform/sharing/DesktopApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

using namespace sharetest;
using sharing::DesktopApp;
namespace apps = sharing::desktopapps;

namespace {

// XDG data and config folders of our own, put back afterwards.
class XdgFixture
{
public:
    // Saves the old values before replacing them, so the destructor has them to put back. With all
    // four variables pointing under the temporary root, applications installed on the machine
    // running the tests stay out of the results. The folders don't exist until write() makes them.
    XdgFixture()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            saved.append({name, qgetenv(name)});
        qputenv("XDG_DATA_HOME", (root.path() + "/home-data").toUtf8());
        qputenv("XDG_DATA_DIRS", (root.path() + "/system-data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root.path() + "/home-config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root.path() + "/system-config").toUtf8());
    }
    // The variables are put back here in the body, before the members are destroyed and
    // QTemporaryDir removes the folders they point to.
    ~XdgFixture()
    {
        for (const auto& [name, value] : saved)
            qputenv(name, value);
    }
    // The path is relative to the temporary root, and missing parent folders are made first.
    // Opening for writing truncates, so a second write to one path replaces the text. The file
    // closes on return, which flushes it before the code under test reads it.
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = root.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // The id may contain a slash, as in "vendor/nested.desktop", which puts the entry in a
    // subfolder. The extra text follows the Exec line and so stays in the [Desktop Entry] group;
    // each line in it needs its own newline.
    void entry(const QString& dir, const QString& id, const QByteArray& name, const QByteArray& extra)
    {
        write(dir + "/applications/" + id,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=viewer %f\n" + extra);
    }
    QTemporaryDir root;
    QList<std::pair<const char*, QByteArray>> saved;
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
QStringList names(const QList<DesktopApp>& list)
{
    QStringList out;
    for (const DesktopApp& a : list)
        out << a.name;
    return out;
}

} // namespace

TEST(DesktopApps, JpegAppsFromEntriesAndAssociationsWithTheDefaultFirst)
{
    XdgFixture xdg;
    xdg.entry("system-data", "zeta.desktop", "Zeta", "MimeType=image/png;image/jpeg;\n");
    xdg.entry("system-data", "alpha.desktop", "Alpha", "MimeType=image/jpeg;\n");
    xdg.entry("system-data", "png-only.desktop", "PngOnly", "MimeType=image/png;\n");
    xdg.entry("system-data", "hidden.desktop", "Hidden", "MimeType=image/jpeg;\nNoDisplay=true\n");
    // The MIME type matches, but TryExec names a program that doesn't exist, so the entry must be
    // left out.
    xdg.entry("system-data", "gone.desktop", "Gone", "MimeType=image/jpeg;\nTryExec=/nonexistent/program\n");
    xdg.entry("system-data", "removed.desktop", "Removed", "MimeType=image/jpeg;\n");
    // Declares no MIME type at all; only the [Added Associations] line in mimeapps.list brings it
    // into the result.
    xdg.entry("system-data", "added.desktop", "Added", "");
    xdg.entry("system-data", "vendor/nested.desktop", "Nested", "MimeType=image/jpeg;\n");
    // The user's own entry shadows the system's under the same id.
    xdg.entry("system-data", "mine.desktop", "System copy", "MimeType=image/jpeg;\n");
    // Both copies match image/jpeg, so a lookup that didn't let the id in the data home win would
    // list "System copy" too.
    xdg.entry("home-data", "mine.desktop", "Mine", "MimeType=image/jpeg;\n");
    // The first default, missing.desktop, has no entry and must be passed over, which makes
    // zeta.desktop the default. The removed association takes out an application whose own entry
    // claims JPEG.
    xdg.write("home-config/mimeapps.list",
              "[Default Applications]\nimage/jpeg=missing.desktop;zeta.desktop;\n"
              "[Added Associations]\nimage/jpeg=added.desktop;\n"
              "[Removed Associations]\nimage/jpeg=removed.desktop;\n");

    const QList<DesktopApp> found = apps::appsFor(QStringLiteral("image/jpeg"));
    // Zeta leads as the default although it is last by name; the other four follow alphabetically.
    // PngOnly, Hidden, Gone and Removed each fail for a different reason.
    EXPECT_EQ(names(found), (QStringList{"Zeta", "Added", "Alpha", "Mine", "Nested"}));
    for (const DesktopApp& a : found) {
        if (a.name == QLatin1String("Nested")) {
            // A desktop file id is the path below the applications folder with each slash turned
            // into a dash, so "vendor/nested.desktop" becomes "vendor-nested.desktop".
            EXPECT_EQ(a.id, QStringLiteral("vendor-nested.desktop"));
        }
    }
}

TEST(DesktopApps, ExecLinesSplitByTheQuotingRules)
{
    struct Case {
        const char* exec;
        std::optional<QStringList> words;
    };
    // Splitting leaves field codes such as %f untouched. In the third case the Exec text is sh -c
    // "echo \"hi\" \$HOME": the quotes keep it one word, and each backslash goes while the
    // character after it stays. An unclosed quote, or a shell character such as ; $ ` or | outside
    // quotes, rejects the whole line with nullopt instead of giving a partial list.
    const Case cases[] = {
        {"viewer --new %f", QStringList{"viewer", "--new", "%f"}},
        {"\"/opt/My Viewer/bin/view\" %U", QStringList{"/opt/My Viewer/bin/view", "%U"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME\"", QStringList{"sh", "-c", "echo \"hi\" $HOME"}},
        {"viewer   a\tb", QStringList{"viewer", "a", "b"}},
        {"viewer \"unterminated", std::nullopt},
        {"viewer %f; rm -rf ~", std::nullopt},
        {"viewer $(id) %f", std::nullopt},
        {"viewer `id`", std::nullopt},
        {"viewer a|b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(apps::splitExec(QString::fromUtf8(c.exec)), c.words);
    }
}

TEST(DesktopApps, FieldCodesExpandToArgumentsNeverToAShellLine)
{
    DesktopApp app;
    app.name = QStringLiteral("Viewer");
    app.icon = QStringLiteral("viewer-icon");
    app.path = QStringLiteral("/usr/share/applications/viewer.desktop");
    // Holds a space, both kinds of quote and $(x), which would split or reject an Exec line if the
    // path were inserted before splitting. The expected commands hold it whole, so field codes
    // have to be expanded word by word after the split.
    const QString file = QStringLiteral("/photos dir/it's \"a\" $(x).jpg");
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    struct Case {
        const char* exec;
        QStringList command;
    };
    // %f and %F give the path, %u and %U the encoded URL, also inside a longer word as in
    // --open=%f. %i becomes two arguments, %c the name, %k the entry's path and %% one percent
    // sign, while %d and %m vanish without leaving an empty argument. A line with no file code,
    // the last case, gets the path appended.
    const Case cases[] = {
        {"viewer %f", {"viewer", file}},
        {"viewer %F", {"viewer", file}},
        {"viewer %u", {"viewer", url}},
        {"viewer %U --end", {"viewer", url, "--end"}},
        {"viewer --open=%f", {"viewer", "--open=" + file}},
        {"viewer %i --title=%c %k 100%% %d %m %f", {"viewer", "--icon", "viewer-icon", "--title=Viewer", app.path, "100%", file}},
        {"viewer", {"viewer", file}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        app.exec = QString::fromUtf8(c.exec);
        EXPECT_EQ(apps::commandFor(app, file), std::optional<QStringList>(c.command));
    }
    // A line that can't be split gives no command at all, not one built from the words before the
    // open quote.
    app.exec = QStringLiteral("viewer \"%f");
    EXPECT_FALSE(apps::commandFor(app, file));
}

TEST(DesktopApps, LaunchStartsTheProgramWithTheFileAsOneArgument)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("viewer"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Prints one argument per line into a .part file and renames it when done. The .args file
    // therefore appears only once it is complete, and the waiting loop below can't pick up half of
    // it.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    // Flushes the script before it is run; Linux also refuses to execute a file that is still open
    // for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DesktopApp app;
    app.name = QStringLiteral("Viewer");
    app.exec = QStringLiteral("\"") + script + QStringLiteral("\" --view %f");
    // A shell given this name unquoted would split it at the space and run a second command after
    // the semicolon. As a plain argument it stays one line in the script's output.
    const QString file = dir.filePath(QStringLiteral("a b; touch pwned.jpg"));
    ASSERT_TRUE(apps::launch(app, file));
    QElapsedTimer t;
    t.start();
    // The script runs as a separate process, so its output is polled for up to five seconds. If it
    // never appears, opening the file below fails the test.
    while (!QFileInfo::exists(script + ".args") && t.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(50);
    QFile args(script + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("--view\n") + file + QLatin1Char('\n'));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pwned.jpg"))));
}

TEST_F(ShareFixture, OpenInWritesTheSameFileAndOffersTheAppsOrSaysThereAreNone)
{
    // Nothing has been written to the folders yet, so the first share finds no application and
    // must bring the alert.
    XdgFixture xdg;
    ShareCore core(host.get(), &delegate);
    core.btnShareClicked(sharetags::kOpenIn);
    finishShare();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->title(), QStringLiteral("Alert"));
    EXPECT_EQ(alerts().first()->message(), QStringLiteral("No compatible apps installed"));
    EXPECT_FALSE(core.dic());
    closeAlerts();
    // The picture is written even when no application can open it.
    const QString path = ShareCore::getDircPath() + QStringLiteral("/TempOpenIn.jpg");
    EXPECT_EQ(QImage(path).size(), delegate.picture.size());

    // Added between two shares on the same ShareCore: the second must find it, so the list of
    // applications can't be one remembered from the first.
    xdg.entry("system-data", "viewer.desktop", "Picture Viewer", "MimeType=image/jpeg;\n");
    delegate.picture.fill(Qt::green);
    core.clear();
    core.btnShareClicked(sharetags::kOpenIn);
    finishShare();
    ASSERT_TRUE(core.dic());
    EXPECT_EQ(core.dic()->title(), QStringLiteral("Open In..."));
    // One application gives two buttons: index 0 closes the menu without choosing one, and the
    // applications start at index 1.
    ASSERT_EQ(core.dic()->numberOfButtons(), 2);
    EXPECT_EQ(core.dic()->buttonTitleAtIndex(1), QStringLiteral("Picture Viewer"));
    // The same file again, with the new picture.
    const QColor written = QImage(path).pixelColor(5, 5);
    // Qt::green is 0, 255, 0, but JPEG is lossy, so the channels are held to narrow bounds instead
    // of exact values.
    EXPECT_GT(written.green(), 245);
    EXPECT_LT(written.red() + written.blue(), 10);
    core.dic()->dismissWithClickedButtonIndex(0, false);
}

TEST_F(ShareFixture, OpenInLaunchesTheChosenAppWithTheFile)
{
    XdgFixture xdg;
    const QString script = xdg.root.path() + QStringLiteral("/viewer");
    xdg.write(QStringLiteral("viewer"),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    // write() sets no execute permission, and the script has to be runnable before the menu button
    // starts it.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    xdg.write(QStringLiteral("system-data/applications/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nMimeType=image/jpeg;\nExec=\"" + script.toUtf8() +
                  "\" --open %U\n");
    ShareCore core(host.get(), &delegate);
    core.btnShareClicked(sharetags::kOpenIn);
    finishShare();
    ASSERT_TRUE(core.dic());
    ASSERT_EQ(core.dic()->buttonTitleAtIndex(1), QStringLiteral("Viewer"));
    // Presses the application's button as a tap would; the menu must be gone straight afterwards,
    // before the script has reported anything.
    core.dic()->buttonAtIndex(1)->sendActions(kit::TouchUpInside);
    EXPECT_FALSE(core.dic());
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(script + QStringLiteral(".args")) && t.elapsed() < 5000)
        QThread::msleep(20);
    QFile args(script + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString file = ShareCore::getDircPath() + QStringLiteral("/TempOpenIn.jpg");
    // The entry uses %U, so the script must receive an encoded file URL, not a path, and as a
    // single argument after --open.
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QStringLiteral("--open\n") + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1Char('\n'));
}

TEST_F(ShareFixture, WeChatThroughTheDesktopsWeixinHandler)
{
    XdgFixture xdg;
    // The desktop's own URL handling: xdg-mime finds the fake handler, which
    // records the URL it is opened with.
    wechat::WXApi::setUrlHandling({}, {});
    // The fixture's folders hold no handler yet, so a positive answer further down can only come
    // from the entry written in between.
    EXPECT_FALSE(wechat::WXApi::isWXAppInstalled());
    const QString script = xdg.root.path() + QStringLiteral("/fake-wechat");
    xdg.write(QStringLiteral("fake-wechat"),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    xdg.write(QStringLiteral("home-data/applications/fake-wechat.desktop"),
              "[Desktop Entry]\nType=Application\nName=Fake WeChat\nMimeType=x-scheme-handler/weixin;\nExec=" +
                  script.toUtf8() + " %u\n");
    xdg.write(QStringLiteral("home-config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/weixin=fake-wechat.desktop\n");
    ASSERT_TRUE(wechat::WXApi::isWXAppInstalled());
    ShareCore core(host.get(), &delegate);
    EXPECT_TRUE(core.getShareIcons().tags.contains(sharetags::kMoments));
    core.btnShareClicked(sharetags::kMoments);
    finishShare();
    QElapsedTimer t;
    t.start();
    // Runs the event loop instead of sleeping, so that events queued in this process are still
    // handled while the handler starts.
    while (!QFileInfo::exists(script + QStringLiteral(".args")) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile args(script + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << "the handler was not started";
    // The script ends its output with a newline, which has to go before the text is parsed as a
    // URL.
    const QUrl url(QString::fromUtf8(args.readAll()).trimmed());
    EXPECT_EQ(url.scheme(), QStringLiteral("weixin"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("scene")), QStringLiteral("1"));
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(ShareFixture, APromotedAppWithASchemeHandlerCountsAsInstalled)
{
    XdgFixture xdg;
    // With no check installed, the answer comes from the desktop's scheme handlers. None exist
    // yet, so all four rows are shown.
    setPromotionInstalledCheck({});
    EXPECT_EQ(shownPromotionRows().size(), 4u);
    xdg.entry("system-data", "vantorel.desktop", "Vantorel", "MimeType=x-scheme-handler/oxbrinvantorel;\n");
    xdg.entry("home-data", "other.desktop", "Other", "");
    // The second way to count as installed: other.desktop declares no scheme itself and handles
    // this one only as the configured default, whereas vantorel.desktop names its scheme in its
    // own entry.
    xdg.write("home-config/mimeapps.list", "[Default Applications]\nx-scheme-handler/oxbrinmirthal=other.desktop\n");
    const std::vector<PromotionRow> shown = shownPromotionRows();
    // Four rows less the two installed applications leaves two, still in their original order. The
    // assertion also keeps the indexing below within the vector.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_STREQ(shown[0].image, "Quorrish.jpg");
    EXPECT_STREQ(shown[1].image, "Belmaric.jpg");
}
