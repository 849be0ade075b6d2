// Cost of the font catalogs: building the All list from the machine's fonts and
// from 2,000 more, and registering 200 user fonts from the Documents folder
// (target: at most 300 ms on two cores). User fonts are copies of DejaVu Sans
// (757 KB each) renamed one by one, so that every copy is a font of its own.
#include "styling/FontManager.h"
#include "tests/styling/FontFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

namespace {

QTemporaryDir* g_root = nullptr;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 200 distinct fonts under Documents (once).
bool prepareUserFonts()
{
    static const bool ready = [] {
        const QByteArray dejaVu = fontfiles::readAll(fontfiles::dejaVuSans());
        if (dejaVu.isEmpty())
            return false;
        const QString documents = g_root->path() + "/Documents/Sunvale";
        for (int i = 0; i < 200; ++i) {
            const QByteArray tag = QByteArray("Bu") + QByteArray::number(i).rightJustified(4, '0');
            const QString folder = documents + QString("/set%1/").arg(i / 50);
            if (!writeFile(folder + QString("font%1.ttf").arg(i), fontfiles::renamed(dejaVu, tag)))
                return false;
        }
        return true;
    }();
    return ready;
}

void BM_AllFontsOfTheMachine(benchmark::State& state)
{
    qsizetype count = 0;
    for (auto _ : state)
        count = FontManager::getAllFonts().size();
    state.counters["fonts"] = double(count);
}
BENCHMARK(BM_AllFontsOfTheMachine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first call of a run: nothing registered yet.
void BM_Register200UserFontsFirstCall(benchmark::State& state)
{
    if (!prepareUserFonts()) {
        state.SkipWithError("could not write the user fonts");
        return;
    }
    for (auto _ : state) {
        const QStringList names = FontManager::getCustomFonts();
        if (names.size() != 200)
            state.SkipWithError("not every user font was registered");
    }
}
BENCHMARK(BM_Register200UserFontsFirstCall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Later calls replace every earlier registration.
void BM_Register200UserFontsAgain(benchmark::State& state)
{
    if (!prepareUserFonts()) {
        state.SkipWithError("could not write the user fonts");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FontManager::getCustomFonts());
}
BENCHMARK(BM_Register200UserFontsAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The All list with 2,000 fonts besides the machine's (small renamed copies of
// one font, added to fontconfig's application fonts).
void BM_AllFontsWith2000More(benchmark::State& state)
{
    static const bool ready = [] {
        const QByteArray source = fontfiles::readAll("/usr/share/fonts/truetype/engadget/Engadget.ttf");
        if (source.isEmpty())
            return false;
        FontManager::loadFontConfiguration();
        for (int i = 0; i < 2000; ++i) {
            const QByteArray tag = QByteArray("Eng") + QByteArray::number(i).rightJustified(5, '0');
            const QString path = g_root->path() + QString("/many/e%1.ttf").arg(i);
            if (!writeFile(path, fontfiles::renamed(source, tag, "Engadget")))
                return false;
            const QByteArray native = QFile::encodeName(path);
            if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(native.constData())))
                return false;
        }
        return true;
    }();
    if (!ready) {
        state.SkipWithError("fonts-engadget is not installed");
        return;
    }
    qsizetype count = 0;
    for (auto _ : state)
        count = FontManager::getAllFonts().size();
    state.counters["fonts"] = double(count);
}
BENCHMARK(BM_AllFontsWith2000More)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    g_root = &root;
    const QDir dir(root.path());
    dir.mkpath("data");
    dir.mkpath("config");
    dir.mkpath("Documents");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    writeFile(dir.filePath("config/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(dir.filePath("Documents")) + "\"\n");

    QGuiApplication app(argc, argv);
    FontManager::loadFontConfiguration();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
