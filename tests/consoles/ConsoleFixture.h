#pragma once
// A main screen loaded on an emulated device, with its consoles, for the
// console and control tests; no camera unless a test asks for a manual one.
#include "app/ViewController.h"

#include "edit/ImageFilter.h"
#include "platform/gpu/CameraSource.h"
#include "platform/gpu/Node.h"
#include "platform/gpu/Pipeline.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "tests/common/MainScreenHarness.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <ostream>
#include <string>

// Readable values in failure messages.
inline void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QSizeF& s, std::ostream* os)
{
    *os << s.width() << " x " << s.height();
}

namespace consoletest {

// The consoles' colours as 8-bit values.
inline constexpr QRgb kOrange = qRgb(254, 112, 34);
inline constexpr QRgb kGrey = qRgb(105, 105, 105);
inline constexpr QRgb kWhite = qRgb(255, 255, 255);

// A parameter's name for a test name ("phone-tall" → "phone_tall").
inline std::string testName(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Counts the frames a stage delivers, on the processing queue.
class FrameCounter : public gpu::Target
{
public:
    int frames() const { return m_frames.load(); }

protected:
    void receiveFrame(const gpu::Frame&, int) override { ++m_frames; }

private:
    std::atomic<int> m_frames{0};
};

class ConsoleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit::Animation::setFinishImmediatelyForTests(true);
        m_savedDevice = kit::Device::current();
        // The edit state's cache file goes to a private scratch directory.
        m_savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
    }

    void TearDown() override
    {
        settle();
        vc.reset();
        settle();
        kit::Device::setCurrent(m_savedDevice);
        ImageFilter::setDisplayScale(1);
        if (m_savedRuntimeDir.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_savedRuntimeDir);
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    // Loads the main screen on "phone", "phone-tall" or "tablet".
    void load(const char* device, qreal scale = 1)
    {
        screenharness::useDevice(QString::fromLatin1(device), scale);
        vc = screenharness::loadMainScreen(camera);
        settle();
    }

    // Lets the pipeline finish and the preview take its frames.
    static void settle() { screenharness::settle(2); }

    template <class T = kit::View>
    T* light(int tag) const
    {
        return vc->lightConsoles().lightConsoleView() ? qobject_cast<T*>(vc->lightConsoles().lightConsoleView()->viewWithTag(tag)) : nullptr;
    }

    template <class T = kit::View>
    T* filter(int tag) const
    {
        return vc->lightConsoles().filterConsoleView() ? qobject_cast<T*>(vc->lightConsoles().filterConsoleView()->viewWithTag(tag)) : nullptr;
    }

    // Chooses a phone tab (300 to 303) the way its button does.
    void openTab(int tag)
    {
        auto* tab = light<kit::Button>(tag);
        ASSERT_NE(tab, nullptr);
        tab->sendActions(kit::TouchUpInside);
    }

    // Moves a slider as a drag would and reports the change.
    static void slide(kit::Slider* slider, float value)
    {
        ASSERT_NE(slider, nullptr);
        slider->setValue(value);
        slider->sendActions(kit::ValueChanged);
    }

    static void tap(kit::Button* button)
    {
        ASSERT_NE(button, nullptr);
        button->sendActions(kit::TouchUpInside);
    }

    // Edit mode as the capture code enters it, with `photo` as the picture.
    void enterEditMode(const QImage& photo)
    {
        vc->capture().btnTake()->setSelected(true);
        vc->capture().setLastImage(photo);
        vc->capture().turnToEditMode();
        settle();
    }

    std::shared_ptr<gpu::CameraSource> camera; // what the screen gets as its camera
    std::shared_ptr<ViewController> vc;

private:
    kit::DeviceProfile m_savedDevice;
    QByteArray m_savedRuntimeDir;
    QTemporaryDir m_runtimeDir;
};

} // namespace consoletest
