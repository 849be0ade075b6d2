// Loads the translation of the system's locale, as the applications do at start,
// and prints the translation of "Cancel" (UTF-8, one line).
#include "platform/kit/Localization.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kit::loadTranslations();
    std::printf("%s\n", kit::localized("Cancel").toUtf8().constData());
    return 0;
}
