#pragma once
// Filters of the user's own: a 3D colour table from a ".cube" file or a Hald
// CLUT image, turned into the app's lookup table form (a 512 x 512 image of
// 8 x 8 tiles of 64 x 64 texels, the form the built-in filters use), kept in
// the Library folder and listed after the built-in filters.
//
// Nothing is added unless the whole file reads cleanly: a malformed table is
// refused with a sentence naming the fault.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <vector>

namespace userfilter {

// A cube of `size`³ output colours, red varying fastest, then green, then blue
// (the order of ".cube" files), for input colours spread evenly over the domain.
struct Table3D {
    int size = 0;
    std::vector<float> rgb; // size³ × 3, each in 0..1
    std::array<float, 3> domainMin{0.f, 0.f, 0.f};
    std::array<float, 3> domainMax{1.f, 1.f, 1.f};
    QString title;

    // The output colour for an input colour in 0..1, trilinear between the
    // table's entries; inputs outside the domain are clamped to it.
    std::array<float, 3> evaluate(float r, float g, float b) const;
};

struct ParseResult {
    Table3D table;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// Tables of 2 to 64 entries a side; larger files are refused before reading.
constexpr int kMinCubeSize = 2;
constexpr int kMaxCubeSize = 64;
constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;

// The text of a ".cube" file: TITLE, LUT_3D_SIZE, DOMAIN_MIN, DOMAIN_MAX (or
// LUT_3D_INPUT_RANGE), comments after '#', then size³ lines of three numbers.
ParseResult parseCube(const QByteArray& text);
// A Hald CLUT image of level L (2 to 8): a square of L³ pixels a side holding
// a cube of L² entries a side, red fastest, row by row.
ParseResult tableFromHald(const QImage& hald);
// A file by its extension: ".cube" as text, anything else as a Hald image.
ParseResult readFile(const QString& path);

// The table in the app's lookup form: 512 x 512, opaque.
QImage lookupImage(const Table3D& table);

} // namespace userfilter

// The user's filters in the Library folder ("filters/"), each a lookup image
// named by a number that is never reused, with its display name kept in the
// image. The order is the order of import.
class UserFilterStore
{
public:
    struct Entry {
        QString id;   // file name without ".png"
        QString name; // shown under the thumbnail
        QString path; // the lookup image
    };
    struct ImportResult {
        Entry entry;
        QString error; // empty on success
    };

    // The store in `directory`; the default is the Library folder's "filters".
    explicit UserFilterStore(QString directory = QString());

    std::vector<Entry> list() const;
    // Reads, checks and converts `path`, then writes its lookup image atomically.
    ImportResult importFile(const QString& path);
    // False when there is no such filter or it cannot be removed.
    bool remove(const QString& id);
    // The lookup image of a stored filter; null when it is gone or unreadable.
    QImage table(const QString& id) const;

    const QString& directory() const { return m_directory; }

private:
    // The lookup image's path for `id`; empty for an id that is not a plain
    // file name of the folder.
    QString pathFor(const QString& id) const;

    QString m_directory;
};

// The user's filters for this run, numbered after the 21 built-in ones: the
// first is filter 21. A number is never reused within a run, so a removed
// filter's number never turns into another filter under the edit state.
class UserFilterCatalog
{
public:
    static constexpr int kFirstIndex = 21;
    // The consoles have room for this many; an import beyond it is refused.
    static constexpr int kMaxFilters = 50;

    struct Item {
        int index = 0;
        UserFilterStore::Entry entry;
    };
    struct ImportResult {
        int index = -1;
        QString error; // empty on success
    };

    // The catalog over the Library folder's store, read on first use.
    static UserFilterCatalog& shared();
    // Reads `store` afresh (tests point it at a folder of their own).
    void load(UserFilterStore store);

    std::vector<Item> items() const; // in order of import
    bool contains(int index) const;
    int indexOf(const QString& id) const; // -1 when not there
    QString idOf(int index) const;
    QString nameOf(int index) const;
    // The lookup table of filter `index`; null when it is not a user filter.
    QImage table(int index) const;

    ImportResult importFile(const QString& path);
    bool remove(int index);

private:
    void ensureLoaded();
    const std::vector<Item>& loadedItems() const;
    const Item* find(int index) const;

    bool m_loaded = false;
    UserFilterStore m_store;
    std::vector<Item> m_items; // removed ones are erased; numbers go on from m_next
    int m_next = kFirstIndex;
};
