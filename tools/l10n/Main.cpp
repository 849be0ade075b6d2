// sunvale-l10n: the texts of the sources against the translation catalogues.
//   sunvale-l10n [--root DIR] list              every text, with its file and line
//   sunvale-l10n [--root DIR] missing [LANG...] per language, the texts without a finished
//                                               translation, as <message> elements to fill
//   sunvale-l10n [--root DIR] update [LANG...]  adds those texts to the catalogues as
//                                               unfinished entries (a new language gets a file)
// LANG is as in translations/sunvale_<LANG>.ts; without one, every catalogue.
// Exit status: 0 when nothing is missing (or the update was written), 1 when texts are
// missing or a call passes a text that is not marked, 2 for a usage or file error.
#include "tools/l10n/TextScan.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

void print(FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
}

int usage()
{
    print(stderr, QStringLiteral("usage: sunvale-l10n [--root DIR] list | missing [LANG...] | update [LANG...]\n"));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString root = QStringLiteral(".");
    if (args.size() >= 2 && args.first() == QLatin1String("--root")) {
        root = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (!QFileInfo(root + QStringLiteral("/platform")).isDir()) {
        print(stderr, QStringLiteral("sunvale-l10n: %1 is not the project folder\n").arg(root));
        return 2;
    }

    const l10n::ScanResult scan = l10n::scanTree(root);
    for (const QString& e : scan.errors)
        print(stderr, e + QLatin1Char('\n'));
    int status = 0;
    for (const l10n::NonLiteralCall& call : l10n::unreviewedCalls(scan)) {
        print(stderr, QStringLiteral("%1:%2: localized(%3): not a literal; mark its texts with SUNVALE_TEXT "
                                     "where they are written and list the call in tools/l10n/TextScan.cpp\n")
                          .arg(call.file)
                          .arg(call.line)
                          .arg(call.argument));
        status = 1;
    }

    if (command == QLatin1String("list")) {
        if (!args.isEmpty())
            return usage();
        for (const l10n::SourceText& t : scan.texts)
            print(stdout, QStringLiteral("%1:%2\t%3\n").arg(t.file).arg(t.line).arg(t.text));
        return status;
    }
    if (command != QLatin1String("missing") && command != QLatin1String("update"))
        return usage();

    const QStringList languages = args.isEmpty() ? l10n::languages() : args;
    const QStringList texts = l10n::distinctTexts(scan);
    for (const QString& language : languages) {
        const QString path = l10n::cataloguePath(root, language);
        l10n::Catalogue catalogue;
        if (QFileInfo::exists(path)) {
            catalogue = l10n::readCatalogue(path);
            if (!catalogue.error.isEmpty()) {
                print(stderr, catalogue.error + QLatin1Char('\n'));
                return 2;
            }
        } else if (command == QLatin1String("update")) {
            catalogue.language = language;
        }
        const QStringList missing = l10n::missingTexts(texts, catalogue);
        if (command == QLatin1String("missing")) {
            print(stdout, QStringLiteral("<!-- %1: %2 missing -->\n").arg(language).arg(missing.size()));
            for (const QString& text : missing) {
                const auto it = catalogue.entries.find(text);
                print(stdout, l10n::messageXml(text, it == catalogue.entries.end() ? QString() : it->second.translation));
            }
            for (const auto& [source, entry] : catalogue.entries)
                if (!texts.contains(source))
                    print(stdout, QStringLiteral("<!-- %1: no longer in the sources: %2 -->\n").arg(language, source));
            if (!missing.isEmpty())
                status = 1;
            continue;
        }
        for (const QString& text : missing)
            catalogue.entries.try_emplace(text);
        QString error;
        if (!l10n::writeCatalogue(path, catalogue, &error)) {
            print(stderr, error + QLatin1Char('\n'));
            return 2;
        }
        print(stdout, QStringLiteral("%1: %2 texts to translate\n").arg(path).arg(missing.size()));
    }
    return status;
}
