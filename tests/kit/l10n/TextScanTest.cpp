// Finding the texts: what the scanner takes for the lookup's key must be the
// bytes the compiler makes of the literal, or a translation is never found.
#include "tests/kit/core/Printers.h"
#include "tools/l10n/TextScan.h"

#include <gtest/gtest.h>

namespace {

// One snippet of source and what a scan of it must yield. Both lists are compared whole, so order
// and repeats count, and an empty list asserts that nothing was found.
struct ScanCase {
    const char* name;
    const char* source;
    // Expected in source order, with escapes decoded and adjacent literals joined into one text.
    QStringList texts;
    QStringList nonLiteral; // the arguments of calls that are not a literal
};

class TextScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TextScanTest, FindsTheTextsTheProgramLooksUp)
{
    // The snippet passes through a const char*, so a case cannot contain a NUL: QByteArray would
    // end the source there.
    const ScanCase& c = GetParam();
    l10n::ScanResult result;
    l10n::scanSource(QByteArray(c.source), QStringLiteral("a.cpp"), &result);
    QStringList texts;
    for (const auto& t : result.texts)
        texts << t.text;
    QStringList arguments;
    for (const auto& call : result.nonLiteralCalls)
        arguments << call.argument;
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(arguments, c.nonLiteral);
    // Every case here must scan without errors. A snippet that is meant to produce one needs a
    // test of its own, like the unterminated literal below.
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(u'\n').toStdString();
}

// In the raw strings the scanner sees the backslashes themselves, while the expected texts are
// decoded by the compiler, so the two decoders are compared. In "Escapes", \x41 and \101 are both
// 65, hence "AA". The first field becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, TextScanTest,
    ::testing::Values(
        ScanCase{"Plain", R"(x = kit::localized("Crop"); y = localized ( "Back" );)", {"Crop", "Back"}, {}},
        ScanCase{"AdjacentLiteralsOverLines",
                 "show(kit::localized(\"The picture is \" // why\n   \"too large: %1.\"\n  /* c */ \"\"));",
                 {"The picture is too large: %1."}, {}},
        ScanCase{"Escapes",
                 R"(localized("Remove \u201C%1\u201D? \"q\" \\ \x41\101\t\n");)",
                 {QString::fromUtf8("Remove \u201C%1\u201D? \"q\" \\ AA\t\n")}, {}},
        ScanCase{"Utf8InTheSource", "localized(u8\"Open File\xE2\x80\xA6\");",
                 {QString::fromUtf8("Open File\u2026")}, {}},
        ScanCase{"MarkedTable",
                 R"(const char* names[] = {SUNVALE_TEXT("Dusk"), SUNVALE_TEXT( "Sweet" )}; f(localized(names[i]));)",
                 {"Dusk", "Sweet"}, {"names[i]"}},
        ScanCase{"MarkerInsideAnotherMacro", R"(return QStringLiteral(SUNVALE_TEXT("Failed!"));)", {"Failed!"}, {}},
        ScanCase{"NotCalls",
                 "// localized(\"comment\")\n/* localized(\"block\") */ s = \"localized(\\\"string\\\")\";\n"
                 "r = R\"x(localized(\"raw\"))x\"; c = ')'; n = 1'000; o.localized(\"member\"); p->localized(\"m\");\n"
                 "auto f = &localized; // a mention",
                 {}, {}},
        ScanCase{"NonLiteralArguments",
                 R"(localized(text); localized("a" + b); localized(message.toUtf8().constData()); localized(  x
                     ));)",
                 {}, {"text", "\"a\" + b", "message.toUtf8().constData()", "x"}},
        ScanCase{"LiteralInsideNonLiteralCall", R"(localized(pick(localized("Inner"), y));)", {"Inner"},
                 {"pick(localized(\"Inner\"), y)"}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(TextScan, ReportsTheLineOfTheCall)
{
    l10n::ScanResult result;
    l10n::scanSource("// one\n\nlabel->setText(kit::localized(\n    \"Keys\"));\nlocalized(name);\n",
                     QStringLiteral("app/K.cpp"), &result);
    ASSERT_EQ(result.texts.size(), 1u);
    EXPECT_EQ(result.texts[0].line, 3);
    EXPECT_EQ(result.texts[0].file, QStringLiteral("app/K.cpp"));
    ASSERT_EQ(result.nonLiteralCalls.size(), 1u);
    EXPECT_EQ(result.nonLiteralCalls[0].line, 5);
}

TEST(TextScan, ReportsAnUnterminatedLiteralAndGoesOn)
{
    l10n::ScanResult result;
    l10n::scanSource("localized(\"broken\n);\nlocalized(\"Fine\");\n", QStringLiteral("b.cpp"), &result);
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_TRUE(result.errors[0].startsWith(QStringLiteral("b.cpp:1:"))) << result.errors[0].toStdString();
    ASSERT_EQ(result.texts.size(), 1u);
    EXPECT_EQ(result.texts[0].text, QStringLiteral("Fine"));
}

TEST(TextScan, OnlyListedIndirectCallsAreAccepted)
{
    l10n::ScanResult result;
    l10n::scanSource("kit::localized(kFilterNames[size_t(f)]); kit::localized(other);",
                     QStringLiteral("edit/light/LightConsoles.cpp"), &result);
    // This scan adds to the same result, so three non-literal calls are now held. The argument is
    // the one accepted in LightConsoles.cpp, but here it is refused: acceptance depends on the
    // file as well as on the argument.
    l10n::scanSource("kit::localized(kFilterNames[size_t(f)]);", QStringLiteral("app/New.cpp"), &result);
    const auto unreviewed = l10n::unreviewedCalls(result);
    ASSERT_EQ(unreviewed.size(), 2u);
    EXPECT_EQ(unreviewed[0].argument, QStringLiteral("other"));
    EXPECT_EQ(unreviewed[1].file, QStringLiteral("app/New.cpp"));
}

TEST(TextScan, Placeholders)
{
    // The expected lists are sorted and free of repeats: "%2 before %1, %1 again" gives %1, %2. A
    // doubled percent sign is taken as a pair, so "100%% sure" must not yield a placeholder from
    // its second percent sign.
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"Line %1: %2", {"%1", "%2"}},
        {"%2 before %1, %1 again", {"%1", "%2"}},
        {"%L1 MB", {"%L1"}},
        {"%d%% done", {"%d"}},
        {"100%% sure", {}},
        {"LUT_3D_SIZE %1 is outside %2 to %3.", {"%1", "%2", "%3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l10n::placeholders(QString::fromUtf8(c.text)), c.expected) << c.text;
}

} // namespace
