// Main-thread services: delayed calls, notifications, defaults, device,
// URL handlers, localisation and the application window.
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/Url.h"
#include "platform/kit/UserDefaults.h"
#include "platform/kit/View.h"

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTranslator>
#include <QUrl>
#include "tests/kit/core/Printers.h"

#include <gtest/gtest.h>

#include <memory>

// --- Delayed calls --------------------------------------------------------------------

TEST(RunLoop, TestClockRunsDueCallsInTimeOrder)
{
    // While this clock exists, delayed calls go to it and run inside advance(). The real-clock
    // test below creates none and waits on the event loop.
    kit::TestClock clock;
    QStringList log;
    kit::RunLoop::after(2.0, [&] { log << "2.0"; });
    kit::RunLoop::after(1.5, [&] {
        log << "1.5";
        // Counted from 1.5, the due time of the running call, and not from the end of the advance:
        // 1.5 + 0.2 = 1.7, whereas 1.99 + 0.2 would miss it.
        kit::RunLoop::after(0.2, [&] { log << "1.7"; }); // scheduled meanwhile, still due in this advance
    });
    // Due at the same time as the call above; the order of scheduling decides.
    kit::RunLoop::after(1.5, [&] { log << "1.5 second"; });
    kit::DelayedCall cancelled = kit::RunLoop::after(1.0, [&] { log << "cancelled"; });
    EXPECT_TRUE(cancelled.isPending());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());

    clock.advance(1.99);
    EXPECT_EQ(log, (QStringList{"1.5", "1.5 second", "1.7"}));
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(0.01);
    EXPECT_EQ(log.last(), QStringLiteral("2.0"));
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(RunLoop, CallIsDroppedWhenItsContextIsGone)
{
    kit::TestClock clock;
    bool ran = false;
    auto context = std::make_unique<QObject>();
    kit::RunLoop::after(0.5, [&] { ran = true; }, context.get());
    context.reset();
    clock.advance(1);
    EXPECT_FALSE(ran);
}

TEST(RunLoop, RealClockRunsCallsFromTheEventLoop)
{
    bool ran = false;
    kit::RunLoop::after(0.01, [&] { ran = true; });
    EXPECT_FALSE(ran);
    QElapsedTimer timer;
    timer.start();
    // Stops after two seconds, so a lost call fails the test and does not hang it.
    while (!ran && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ran);
}

// --- Notifications ------------------------------------------------------------------------

TEST(NotificationCenter, NameAndSenderFiltersAndRemoval)
{
    kit::NotificationCenter center;
    int a = 0, b = 0, c = 0;
    // Senders and observers are told apart by address. The values are never read.
    const int senderA = 0, senderB = 0;
    const int observer1 = 0, observer2 = 0;
    QVariantMap received;
    center.addObserver(&observer1, "Done", nullptr, [&](const kit::Notification& n) {
        ++a;
        received = n.userInfo;
    });
    center.addObserver(&observer1, "Done", &senderA, [&](const kit::Notification&) { ++b; });
    center.addObserver(&observer2, "", nullptr, [&](const kit::Notification&) { ++c; }); // every name

    center.post("Done", &senderA, {{"result", 3}});
    center.post("Done", &senderB);
    center.post("Other");
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1); // only from senderA
    EXPECT_EQ(c, 3);
    EXPECT_EQ(received.value("result").toInt(), 0); // the last post had none
    // No sender given: this reaches the observers without a sender filter, making a 3 and c 4, and
    // leaves b at 1.
    center.post("Done", nullptr, {{"result", 5}});
    EXPECT_EQ(received.value("result").toInt(), 5);

    // Name and sender together pick out one registration, so the observer's other one for Done
    // stays.
    center.removeObserver(&observer1, "Done", &senderA);
    center.post("Done", &senderA);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 1);
    center.removeObserver(&observer1);
    center.post("Done");
    EXPECT_EQ(a, 4);
    EXPECT_EQ(c, 6);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndObjectsUnregisterWhenDestroyed)
{
    kit::NotificationCenter center;
    int first = 0, second = 0, guarded = 0;
    const int o1 = 0, o2 = 0;
    center.addObserver(&o1, "N", nullptr, [&](const kit::Notification&) {
        ++first;
        // Removes the registration whose callback is running, so the post has to survive a change
        // to its own list.
        center.removeObserver(&o1);
        center.removeObserver(&o2); // removed during the post: not called
    });
    center.addObserver(&o2, "N", nullptr, [&](const kit::Notification&) { ++second; });
    auto object = std::make_unique<QObject>();
    // A QObject observer is dropped when it is destroyed; plain addresses like o1 must be removed
    // by hand.
    center.addObserver(object.get(), "N", nullptr, [&](const kit::Notification&) { ++guarded; });
    center.post("N");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Registered last, and still called once although the two before it went away during the post.
    EXPECT_EQ(guarded, 1);
    object.reset();
    center.post("N");
    EXPECT_EQ(guarded, 1);
    EXPECT_EQ(center.observerCount(), 0);
}

// --- User defaults ------------------------------------------------------------------------

TEST(UserDefaults, ValuesSurviveARestart)
{
    QTemporaryDir& dir = testsupport::scratch();
    const QString file = dir.filePath("config/Sunvale.conf");
    kit::UserDefaults::setStandardFile(file);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey("Rate_Launch_Count"), 0); // missing reads as 0 / false / ""
    EXPECT_FALSE(defaults.boolForKey("Rate_Rated"));
    EXPECT_TRUE(defaults.stringForKey("Name").isEmpty());
    defaults.setInteger(7, "Rate_Launch_Count");
    defaults.setBool(true, "Rate_Rated");
    defaults.setString("Grüße", "Name");
    defaults.setDouble(0.25, "Ratio");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(QFile::exists(file));

    // A new settings object on the same file, as after a restart.
    kit::UserDefaults again(file);
    EXPECT_EQ(again.integerForKey("Rate_Launch_Count"), 7);
    EXPECT_TRUE(again.boolForKey("Rate_Rated"));
    EXPECT_EQ(again.stringForKey("Name"), QStringLiteral("Grüße"));
    EXPECT_DOUBLE_EQ(again.doubleForKey("Ratio"), 0.25);
    // Read past the class: the file is plain INI text with the keys stored under the names given.
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value("Rate_Launch_Count").toInt(), 7);

    defaults.removeObject("Name");
    defaults.synchronize();
    kit::UserDefaults third(file);
    EXPECT_FALSE(third.contains("Name"));
    // The standard file is process-wide; the path set above must not stay for the tests that
    // follow.
    kit::UserDefaults::setStandardFile(QString());
}

// --- URL handlers -------------------------------------------------------------------------

class CanOpenUrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // PATH belongs to the whole process. TearDown puts it back even when an assertion has
        // ended the test early.
        savedPath = qgetenv("PATH");
        bin = dir.path();
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    // A stand-in xdg-mime that logs its arguments and answers for one scheme.
    void installFakeXdgMime(const QString& body)
    {
        QFile script(bin + "/xdg-mime");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Appends one line of arguments per call, then runs the body, which decides the output and
        // exit code.
        script.write(("#!/bin/sh\necho \"$@\" >> '" + bin + "/calls.log'\n" + body + "\n").toUtf8());
        // Closing writes the text out, and Linux refuses to run a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH becomes this folder alone, so the machine's real xdg-mime cannot answer. The body
        // therefore has to keep to shell built-ins and full paths such as /bin/sleep.
        qputenv("PATH", bin.toUtf8());
    }
    // Empty also when there is no log, which means the program has not run.
    QString calls()
    {
        QFile log(bin + "/calls.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString bin;
    QByteArray savedPath;
};

TEST_F(CanOpenUrl, AsksXdgMimeForTheSchemeHandler)
{
    // The third argument names the scheme. The script exits with 0 either way, so for other
    // schemes the missing output alone means no handler.
    installFakeXdgMime(
        "if [ \"$3\" = \"x-scheme-handler/weixin\" ]; then echo wechat.desktop; fi\n"
        "exit 0");
    EXPECT_TRUE(kit::canOpenUrl(QUrl("weixin://app")));
    EXPECT_FALSE(kit::canOpenUrl(QUrl("fb12345://authorize"))); // no handler named
    EXPECT_EQ(calls(), QStringLiteral("query default x-scheme-handler/weixin\n"
                                      "query default x-scheme-handler/fb12345\n"));
    // A scheme that is not plain never reaches the program.
    EXPECT_FALSE(kit::canOpenUrl(QUrl("")));
    EXPECT_FALSE(kit::canOpenUrl(QUrl::fromEncoded("we$ird;rm://x", QUrl::TolerantMode)));
    EXPECT_EQ(calls().count('\n'), 2);
}

TEST_F(CanOpenUrl, FalseWhenXdgMimeFailsHangsOrIsMissing)
{
    // A handler name is printed, but the exit code 3 outweighs it.
    installFakeXdgMime("echo something.desktop\nexit 3");
    EXPECT_FALSE(kit::canOpenUrl(QUrl("weixin://")));
    // A query that hangs is given up (and killed) when its time is up.
    installFakeXdgMime("echo late.desktop\nexec /bin/sleep 30");
    // Given 200 ms against 30 s of sleep. exec puts sleep in the place of the shell, so killing
    // the process leaves no child behind.
    EXPECT_FALSE(kit::canOpenUrl(QUrl("weixin://"), 200));
    // A folder that does not exist, so the program cannot be started at all.
    qputenv("PATH", (bin + "/nowhere").toUtf8());
    EXPECT_FALSE(kit::canOpenUrl(QUrl("weixin://")));
}

// --- Localisation ---------------------------------------------------------------------------

namespace {

class GermanTranslator : public QTranslator
{
public:
    // No file is loaded, so the base class would report empty, and installTranslator refuses an
    // empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == kit::kTranslationContext && QByteArray(source) == "Save & Share")
            return QStringLiteral("Sichern & Teilen");
        // A null string tells Qt that there is no translation, and the source text is used.
        return QString();
    }
};

} // namespace

TEST(Localization, TranslationIsUsedWhenInstalledAndEnglishOtherwise)
{
    EXPECT_EQ(kit::localized("Save & Share"), QStringLiteral("Save & Share"));
    GermanTranslator german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    EXPECT_EQ(kit::localized("Save & Share"), QStringLiteral("Sichern & Teilen"));
    EXPECT_EQ(kit::localized(QStringLiteral("Save & Share")), QStringLiteral("Sichern & Teilen"));
    EXPECT_EQ(kit::localized("Processing..."), QStringLiteral("Processing..."));
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(kit::localized("Save & Share"), QStringLiteral("Save & Share"));
    // No translation resource exists for this locale: nothing is installed.
    EXPECT_FALSE(kit::loadTranslations(QLocale(QLocale::Zulu)));
}

// --- Device and launch options ---------------------------------------------------------------

TEST(Device, NamedDevicesAndDeviceClass)
{
    struct Case
    {
        const char* name;
        QSizeF size;
        kit::Idiom idiom;
        int uiType;
    };
    const Case cases[] = {
        {"phone", {320, 480}, kit::Idiom::Phone, 0},
        {"phone-tall", {320, 568}, kit::Idiom::Phone, 1},
        {"tablet", {1024, 768}, kit::Idiom::Tablet, 2},
    };
    // The current device is shared by the whole process and is put back at the end.
    const kit::DeviceProfile saved = kit::Device::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = kit::Device::named(c.name);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->screenSize, c.size);
        EXPECT_EQ(profile->idiom, c.idiom);
        kit::Device::setCurrent(*profile);
        EXPECT_EQ(kit::Device::uiType(), c.uiType);
    }
    EXPECT_FALSE(kit::Device::named("watch"));
    kit::Device::setCurrent(saved);
}

TEST(LaunchOptions, DefaultsAndParsing)
{
    QString message;
    auto options = kit::parseLaunchOptions({"sunvale"}, 2.0, &message);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->device.name, QStringLiteral("tablet"));
    EXPECT_EQ(options->device.scale, 2.0); // the monitor's
    EXPECT_EQ(options->device.systemVersion, 7.0);

    // Takes both forms, --name value and --name=value. The message pointer may be left out.
    options = kit::parseLaunchOptions({"sunvale", "--scale", "1", "--device=phone-tall", "--system-version", "6.1", "photo.jpg"}, 2.0);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->device.screenSize, QSizeF(320, 568));
    EXPECT_EQ(options->device.scale, 1.0);
    EXPECT_DOUBLE_EQ(options->device.systemVersion, 6.1);
    // What is not an option stays, in order, with the program name first.
    EXPECT_EQ(options->remaining, (QStringList{"sunvale", "photo.jpg"}));

    kit::DeviceProfile six = options->device;
    kit::Device::setCurrent(six);
    EXPECT_FALSE(kit::Device::isIOS7());
    six.systemVersion = 7.0;
    kit::Device::setCurrent(six);
    EXPECT_TRUE(kit::Device::isIOS7());
    kit::Device::setCurrent(*kit::Device::named("tablet"));

    // An unknown device, a scale of 3, a missing value and a version that is no number each give
    // no result and a message.
    for (const QStringList& bad : {QStringList{"s", "--device", "watch"}, QStringList{"s", "--scale", "3"},
                                   QStringList{"s", "--scale"}, QStringList{"s", "--system-version", "new"}}) {
        // Cleared so that a message from the previous case cannot pass for this one.
        message.clear();
        EXPECT_FALSE(kit::parseLaunchOptions(bad, 1.0, &message)) << bad.join(' ').toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
}

TEST(Window, HasTheDeviceSizeAndHoldsTheRootControllersView)
{
    kit::DeviceProfile phone = *kit::Device::named("phone");
    phone.scale = 2;
    kit::Window window(phone);
    EXPECT_EQ(window.pointSize(), QSizeF(320, 480));
    // 320 x 480 points at scale 2 are 640 x 960 screen pixels; Qt counts widget sizes in its own
    // units, so the device pixel ratio divides them.
    EXPECT_EQ(window.size(), QSize(640, 960) / window.devicePixelRatioF());
    EXPECT_TRUE(window.isStatusBarHidden());

    QObject controller;
    auto* content = new kit::View(QRectF(10, 10, 5, 5));
    window.setRootController(&controller, content);
    EXPECT_EQ(window.rootController(), &controller);
    EXPECT_EQ(content->superview(), window.rootView());
    // The frame given at creation, (10, 10, 5, 5), is replaced by the whole window in points.
    EXPECT_EQ(content->frame(), QRectF(0, 0, 320, 480));
    const QImage shot = window.renderWindow();
    EXPECT_EQ(shot.size(), QSize(640, 960));

    // Replacing the controller detaches the old view without deleting it.
    auto* next = new kit::View;
    window.setRootController(&controller, next);
    EXPECT_EQ(content->superview(), nullptr);
    // Detached, the view has no parent left to delete it, so the test does. next stays with the
    // window.
    delete content;
}
