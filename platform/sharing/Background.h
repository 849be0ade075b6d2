#pragma once
// Slow work off the main thread with its answer back on the main thread.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace sharing {

// Runs `work` on the global thread pool, then `done` with its result on the
// main thread, unless `context` is gone by then.
template <typename T>
void runInBackground(QObject* context, std::function<T()> work, std::function<void(T)> done)
{
    QPointer<QObject> guard(context);
    QObject* receiver = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([guard, receiver, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<T>(work());
        QMetaObject::invokeMethod(
            receiver,
            [guard, done = std::move(done), result]() {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace sharing
