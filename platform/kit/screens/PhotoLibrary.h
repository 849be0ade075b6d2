#pragma once
// The user's photo library on the desktop: the image files under one folder
// (the XDG Pictures folder unless overridden), and thumbnails of them made on
// worker threads.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace kit {

class PhotoLibrary
{
public:
    // The folder the picker lists: the override when one is set, else the
    // user's Pictures folder.
    static QString folder();
    // Replaces the folder for the rest of the process (tests, --pictures);
    // an empty string goes back to the Pictures folder.
    static void setFolder(const QString& path);

    // True when the folder exists and can be read.
    static bool isAvailable();

    // Whether a file name has one of the image suffixes the picker shows.
    static bool isImageFile(const QString& fileName);

    // Every image file under root, recursively, skipping hidden files and
    // folders; newest first, ties by path. Runs on any thread.
    static QStringList scan(const QString& root);
};

// Makes square, aspect-filled thumbnails on its own thread pool and hands each
// one back on the thread the loader lives in, as soon as it is ready.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    // pixelSide: edge of the square thumbnails in pixels.
    explicit ThumbnailLoader(int pixelSide, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Queues a thumbnail for key; a key already queued is ignored.
    void request(int key, const QString& path);
    // Drops a request that has not started yet (a cell scrolled away).
    void cancel(int key);
    // Drops every request that has not started.
    void clear();

    bool isPending(int key) const { return m_pending.contains(key); }
    int pendingCount() const { return int(m_pending.size()); }

    // The thumbnail (null when the file could not be read), pixel side square.
    static QImage makeThumbnail(const QString& path, int pixelSide);

signals:
    void thumbnailReady(int key, const QImage& image);

private:
    class Task;
    void finish(int key, const QImage& image);

    int m_side;
    int m_order = 0;
    QThreadPool m_pool;
    // Requested keys; the flag tells a task that has not started to skip.
    QHash<int, std::shared_ptr<std::atomic_bool>> m_pending;
};

} // namespace kit
