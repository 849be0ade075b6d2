#include "platform/kit/screens/PhotoLibrary.h"

#include "platform/image/ImageCodec.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QRunnable>
#include <QStandardPaths>

#include <algorithm>

namespace kit {

namespace {

QString& folderOverride()
{
    static QString path;
    return path;
}

} // namespace

QString PhotoLibrary::folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void PhotoLibrary::setFolder(const QString& path)
{
    folderOverride() = path;
}

bool PhotoLibrary::isAvailable()
{
    const QFileInfo info(folder());
    return info.isDir() && info.isReadable();
}

bool PhotoLibrary::isImageFile(const QString& fileName)
{
    // Photo formats only: icons, vector drawings and raw pixel maps are not
    // what someone picks as a photo.
    static const QStringList suffixes = {"jpg", "jpeg", "jpe", "png", "bmp", "gif", "webp", "tif", "tiff"};
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!suffixes.contains(suffix))
        return false;
    static const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QByteArray format = suffix == "jpe" ? QByteArray("jpeg") : suffix.toLatin1();
    return readable.contains(format);
}

QStringList PhotoLibrary::scan(const QString& root)
{
    struct Entry {
        QString path;
        qint64 modified;
    };
    std::vector<Entry> entries;
    // Hidden folders are skipped by leaving QDir::Hidden out; symbolic links
    // are not followed so a link loop cannot make the scan endless.
    QDirIterator it(root, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!isImageFile(info.fileName()))
            continue;
        entries.push_back({info.filePath(), info.lastModified().toMSecsSinceEpoch()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path < b.path;
    });
    QStringList paths;
    paths.reserve(qsizetype(entries.size()));
    for (const Entry& e : entries)
        paths.append(e.path);
    return paths;
}

QImage ThumbnailLoader::makeThumbnail(const QString& path, int pixelSide)
{
    // Pictures over the decoders' pixel limit are not opened at all.
    if (const std::optional<QSize> size = imageio::peekSize(path)) {
        if (qint64(size->width()) * size->height() > imageio::pixelLimit())
            return QImage();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty() && pixelSide > 0) {
        // Decode straight at about the thumbnail's size (JPEG scales while
        // decoding); aspect-preserving, so the EXIF turn applied afterwards
        // does not change the result.
        const qreal k = std::max(qreal(pixelSide) / stored.width(), qreal(pixelSide) / stored.height());
        if (k < 1.0)
            reader.setScaledSize(QSize(std::max(1, qRound(stored.width() * k)), std::max(1, qRound(stored.height() * k))));
    }
    QImage image = reader.read();
    if (image.isNull() || pixelSide <= 0)
        return QImage();
    image = image.scaled(pixelSide, pixelSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (image.width() - pixelSide) / 2;
    const int y = (image.height() - pixelSide) / 2;
    return image.copy(x, y, pixelSide, pixelSide).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class ThumbnailLoader::Task : public QRunnable
{
public:
    Task(ThumbnailLoader* owner, int key, QString path, int side, std::shared_ptr<std::atomic_bool> cancelled)
        : m_owner(owner), m_key(key), m_path(std::move(path)), m_side(side), m_cancelled(std::move(cancelled))
    {
    }

    void run() override
    {
        if (m_cancelled->load())
            return;
        QImage thumbnail = makeThumbnail(m_path, m_side);
        // The owner waits for its pool before it dies, so it is alive here;
        // the queued call runs on the owner's thread.
        ThumbnailLoader* owner = m_owner;
        const int key = m_key;
        QMetaObject::invokeMethod(owner, [owner, key, thumbnail = std::move(thumbnail)] { owner->finish(key, thumbnail); },
                                  Qt::QueuedConnection);
    }

private:
    ThumbnailLoader* m_owner;
    int m_key;
    QString m_path;
    int m_side;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

ThumbnailLoader::ThumbnailLoader(int pixelSide, QObject* parent) : QObject(parent), m_side(pixelSide)
{
    // Leave one core to the interface.
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

ThumbnailLoader::~ThumbnailLoader()
{
    for (auto& flag : m_pending)
        flag->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void ThumbnailLoader::request(int key, const QString& path)
{
    if (m_pending.contains(key))
        return;
    auto flag = std::make_shared<std::atomic_bool>(false);
    m_pending.insert(key, flag);
    // Later requests first: the cells the user is looking at now.
    m_pool.start(new Task(this, key, path, m_side, flag), ++m_order);
}

void ThumbnailLoader::cancel(int key)
{
    auto it = m_pending.find(key);
    if (it == m_pending.end())
        return;
    it.value()->store(true);
    m_pending.erase(it);
}

void ThumbnailLoader::clear()
{
    for (auto& flag : m_pending)
        flag->store(true);
    m_pending.clear();
}

void ThumbnailLoader::finish(int key, const QImage& image)
{
    // A result for a request cancelled or cleared meanwhile is stale.
    if (!m_pending.contains(key))
        return;
    m_pending.remove(key);
    emit thumbnailReady(key, image);
}

} // namespace kit
