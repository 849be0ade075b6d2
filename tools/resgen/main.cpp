// sunvale-resgen: writes the app's generated images into a folder.
//
//   sunvale-resgen --out DIR [--only NAME,NAME,...] [--jobs N]
//   sunvale-resgen --list
//
// The output is the same, byte for byte, on every run: nothing depends on the time, the
// machine, the number of threads or the order in which they finish.
#include "tools/resgen/Canvas.h"
#include "tools/resgen/Lights.h"
#include "tools/resgen/Looks.h"
#include "tools/resgen/PngWriter.h"
#include "tools/resgen/Scene.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>
#include <functional>
#include <vector>

using namespace resgen;

namespace {

constexpr int kThumbnailSide = 144; // 72 points at scale 2, the largest the consoles show
constexpr int kLightQuality = 92;
constexpr int kThumbnailQuality = 90;

// The name helpers serve both the lists in allJobs() and the writes inside the jobs, so a file is
// listed, selected and written under one spelling.
QString lightName(int n) { return QStringLiteral("Rays%1.jpg").arg(n); }
QString lightThumbName(int n) { return QStringLiteral("RaysT%1.jpg").arg(n); }
QString tableName(int f) { return QStringLiteral("lookup%1.png").arg(f); }
QString filterThumbName(int f) { return QStringLiteral("Filter%1.jpg").arg(f); }
const QString kSampleName = QStringLiteral("Sample.jpg");

// One unit of work for the pool. outputs has to hold every name that run passes to
// Writer::write(): --list prints it, --only is checked against it, and main() picks jobs by it.
struct Job {
    QStringList outputs;
    std::function<void(class Writer&)> run;
};

// Writes the files of one run, only those asked for, and remembers what failed.
class Writer {
public:
    Writer(QString dir, QSet<QString> only) : dir_(std::move(dir)), only_(std::move(only)) {}

    // An empty set means no filter, so every name is wanted.
    bool wanted(const QString& name) const { return only_.isEmpty() || only_.contains(name); }

    // Called from several pool threads at once. Each name belongs to one job, so no two calls open
    // the same file, and failed_ is the only member that changes. The suffix picks the encoder;
    // quality counts for .jpg names only.
    void write(const QString& name, const QImage& image, int quality = -1)
    {
        if (!wanted(name))
            return;
        // QSaveFile writes to a temporary file and replaces the target on commit(). If encoding or
        // writing fails, commit() is skipped and an earlier file of that name stays as it was.
        QSaveFile file(QDir(dir_).filePath(name));
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) {
            if (name.endsWith(QLatin1String(".jpg"))) {
                QImageWriter writer(&file, "jpeg");
                writer.setQuality(quality);
                writer.setOptimizedWrite(true);
                ok = writer.write(image);
            } else {
                const QByteArray png = encodePng(image);
                // An empty encoding or a short write counts as a failure.
                ok = !png.isEmpty() && file.write(png) == png.size();
            }
            ok = ok && file.commit();
        }
        if (!ok) {
            QMutexLocker lock(&mutex_);
            failed_ << name;
        }
    }

    QStringList failed() const
    {
        QMutexLocker lock(&mutex_);
        return failed_;
    }

private:
    QString dir_;
    QSet<QString> only_;
    // Guards failed_; mutable so that the const failed() can lock it.
    mutable QMutex mutex_;
    QStringList failed_;
};

// Builds the list without rendering anything, so --list stays quick. The order here is both the
// order printed and the order in which main() queues the work. The lambdas outlive the loops, so
// they capture n and f by value.
std::vector<Job> allJobs()
{
    std::vector<Job> jobs;
    // The sample picture and its filter thumbnails take longest: start them first.
    {
        // The sample and its thumbnails share one job because they all come from the same rendered
        // canvas. Asking for a single thumbnail still renders the full sample.
        Job job;
        job.outputs << kSampleName;
        for (int f = 0; f < kFilterCount; ++f)
            job.outputs << filterThumbName(f);
        job.run = [](Writer& w) {
            const Canvas sample = renderSample();
            w.write(kSampleName, quantise(sample, 0x5A4D), kLightQuality);
            // Shrunk and quantised once; each filter then starts from this same image.
            const QImage thumb = quantise(downscale(sample, kThumbnailSide, kThumbnailSide), 0x5A4E);
            // write() would drop an unwanted name too, but only after its arguments were computed;
            // checking here saves building and applying the table.
            for (int f = 0; f < kFilterCount; ++f)
                if (w.wanted(filterThumbName(f)))
                    w.write(filterThumbName(f), applyLookupTable(thumb, makeLookupTable(f)), kThumbnailQuality);
        };
        jobs.push_back(std::move(job));
    }
    for (int n = 1; n <= kLightCount; ++n) {
        Job job;
        job.outputs << lightName(n) << lightThumbName(n);
        job.run = [n](Writer& w) {
            const Canvas light = renderLight(n);
            // The second argument to quantise() is fixed for each image, which keeps runs
            // repeatable. Light 3 passes 3 and its thumbnail 1003, so the two ranges stay apart up
            // to 1000 lights.
            w.write(lightName(n), quantise(light, static_cast<std::uint64_t>(n)), kLightQuality);
            w.write(lightThumbName(n), quantise(downscale(light, kThumbnailSide, kThumbnailSide), 1000u + n),
                    kThumbnailQuality);
        };
        jobs.push_back(std::move(job));
    }
    for (int f = 0; f < kFilterCount; ++f) {
        Job job;
        job.outputs << tableName(f);
        job.run = [f](Writer& w) { w.write(tableName(f), makeLookupTable(f)); };
        jobs.push_back(std::move(job));
    }
    return jobs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes Sunvale's light images, lookup tables and thumbnails."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder to write into."), QStringLiteral("dir"));
    const QCommandLineOption onlyOption(QStringLiteral("only"),
                                        QStringLiteral("Write only these files (comma-separated names)."),
                                        QStringLiteral("names"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QStringLiteral("Threads to use (default: all cores)."),
                                        QStringLiteral("n"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Print the names of all outputs."));
    parser.addOptions({outOption, onlyOption, jobsOption, listOption});
    parser.process(app);

    // Built before the options are checked, since --list and --only both need the names; --list
    // therefore works without --out.
    std::vector<Job> jobs = allJobs();
    QStringList names;
    for (const Job& job : jobs)
        names << job.outputs;

    if (parser.isSet(listOption)) {
        for (const QString& name : names)
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    // Usage errors return 2; a folder or file that can't be written returns 1.
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "sunvale-resgen: --out is required\n");
        return 2;
    }
    QSet<QString> only;
    if (parser.isSet(onlyOption)) {
        // Names must match exactly, case and spaces included: "A.jpg, B.jpg" yields " B.jpg" with
        // its leading space, which is rejected. Empty parts are skipped.
        for (const QString& name : parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!names.contains(name)) {
                std::fprintf(stderr, "sunvale-resgen: no output named %s\n", qPrintable(name));
                return 2;
            }
            only.insert(name);
        }
    }
    QThreadPool pool;
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        const int n = parser.value(jobsOption).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "sunvale-resgen: --jobs needs a positive number\n");
            return 2;
        }
        pool.setMaxThreadCount(n);
    }
    const QString dir = parser.value(outOption);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "sunvale-resgen: cannot create %s\n", qPrintable(dir));
        return 1;
    }

    Writer writer(dir, only);
    // Holds pointers into jobs, so that vector must not grow or move from here on.
    std::vector<Job*> selected;
    for (Job& job : jobs)
        for (const QString& name : job.outputs)
            if (writer.wanted(name)) {
                selected.push_back(&job);
                // One wanted name is enough. Without the break, a job with two wanted files would
                // be queued and run twice.
                break;
            }
    // Blocks until every job has finished, so the captured writer outlives its users and the
    // failure list read next is complete.
    QtConcurrent::blockingMap(&pool, selected, [&writer](Job* job) { job->run(writer); });

    const QStringList failed = writer.failed();
    for (const QString& name : failed)
        std::fprintf(stderr, "sunvale-resgen: cannot write %s\n", qPrintable(QDir(dir).filePath(name)));
    return failed.isEmpty() ? 0 : 1;
}
