#pragma once
// The font catalogs: every font the system offers, the recommended fonts, the
// user's own fonts from the Documents folder and the recently used fonts, as
// lists of font names, plus the stored recent list.
//
// A font name is what a font is opened by: a PostScript name ("NimbusSans-Bold"),
// or a family fontconfig knows or maps to another ("Helvetica" is set in its
// metric clone). The recommended names that are not on this system are mapped
// to free fonts of a similar character by the app's fontconfig rules; a name
// that resolves to nothing is set in the platform's default font.
//
// Everything runs on the main thread (a QGuiApplication must exist for the
// user-font registration and for fontNamed).
#include <QFont>
#include <QString>
#include <QStringList>

class FontManager {
public:
    FontManager() = delete;

    // Loads the app's fontconfig rules (the stand-ins for the recommended fonts)
    // into the current fontconfig configuration. Idempotent; every other
    // operation calls it first. Call it at start-up, before Qt looks up its
    // first font, so that Qt's own fallbacks follow the rules too.
    static void loadFontConfiguration();

    // The folder "Font" in the app's Library directory; it need not exist.
    // Empty when the Library directory is not usable.
    static QString getFontDirectory();

    // Every font the system offers by PostScript name: families in alphabetical
    // order, and within a family by weight, width, slant and name. Includes the
    // user fonts registered in this run.
    static QStringList getAllFonts();

    // The 41 recommended names, always the same, installed or not.
    static QStringList getFavoriteFonts();

    // The list stored in "Recent.font" (an XML or binary property list whose
    // root is an array of strings). Creates the font directory when missing;
    // never writes the file. Missing or unreadable: an empty list.
    static QStringList getRecentFonts();

    // `list` with `lastFontName` moved (or added) to the front, cut to 20 names,
    // written atomically to "Recent.font" as an XML property list. A failed write
    // is ignored; a file that exists but cannot be read is left as it is. The
    // result is the new list either way.
    static QStringList saveRecentFonts(const QStringList& list, const QString& lastFontName);

    // Registers every ".ttf" and ".otf" file (any case) below the Documents
    // folder, recursively, with Qt and with fontconfig, and returns their
    // PostScript names in file order (files sorted by name within each folder).
    // A font registered earlier in this run under the same name is replaced.
    // Unreadable files and files that are no font are left out.
    static QStringList getCustomFonts();

    // The font to draw `name` with at `size` (a pixel size; fractional sizes go
    // through the point size at 96 dpi): the face with that PostScript name, or
    // what fontconfig resolves the name to; the platform's default font when
    // the name resolves to nothing.
    static QFont fontNamed(const QString& name, qreal size);

    // Whether `name` resolves to a font of its own rather than the default.
    static bool resolves(const QString& name);

    // The longest recent list.
    static constexpr int kMaxRecentFonts = 20;
};
