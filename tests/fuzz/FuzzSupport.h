#pragma once
// Shared bits of the fuzz harnesses: a quiet Qt, and a loud stop when a
// property that must hold does not.
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Qt's readers warn on stderr about every damaged file; the fuzzer feeds
// nothing else.
inline void silenceQt()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Stops the run with a message; libFuzzer saves the input as a crash.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

} // namespace fuzz
