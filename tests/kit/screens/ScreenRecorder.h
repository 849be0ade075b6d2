/*
 * Appends "name:event" to a list given by the test at each lifecycle callback and on destruction,
 * so screens that share one list show their order relative to each other.
 */
#pragma once
// Screens that write down what happens to them.
#include "platform/kit/View.h"
#include "platform/kit/screens/ScreenController.h"

#include <QStringList>

namespace kittest {

class RecordingScreen : public kit::ScreenController
{
public:
    RecordingScreen(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) { setTitle(m_name); }
    ~RecordingScreen() override
    {
        if (m_log)
            m_log->append(m_name + ":released");
    }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    // Needed before the list goes away if the screen may outlive it, because the destructor writes
    // to it too.
    void forget() { m_log = nullptr; }

private:
    void note(const QString& what)
    {
        if (m_log)
            m_log->append(m_name + ":" + what);
    }
    QString m_name;
    // Not owned; null turns recording off.
    QStringList* m_log;
};

} // namespace kittest
