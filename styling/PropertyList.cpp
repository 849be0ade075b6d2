/*
 * Converts between property list bytes and a list of strings. parseStringArray looks at the first
 * bytes and hands the data to the binary reader or the XML reader; both skip array entries of
 * other types and give up on the whole document at the first structural error. The binary reader
 * works from the end of the data backwards and checks each offset and length before it uses them.
 * xmlStringArray writes a form that parseXml can read back.
 */
#include "styling/PropertyList.h"

#include <QXmlStreamReader>

#include <cstdint>

namespace plist {
namespace {

// ---- XML form -------------------------------------------------------------

std::optional<QStringList> parseXml(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("array"))
        return std::nullopt;
    // Each pass stands at a direct child of the array and must consume it whole, or the next call
    // would step into its contents. A tag inside a string raises a reader error, which ends the
    // loop.
    QStringList strings;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("string"))
            strings.append(xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
        else
            xml.skipCurrentElement(); // a number, a dictionary, a nested array: not a name
    }
    // The loop stops in the same way at the array's closing tag and at an error, so the two are
    // told apart here.
    if (xml.hasError())
        return std::nullopt;
    // The array must be the plist's only value, and the document must end well.
    if (xml.readNextStartElement())
        return std::nullopt;
    // The reader reports a fault only once it reaches it, so the rest is read through to catch,
    // for example, a missing closing plist tag.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return strings;
}

// ---- binary form ----------------------------------------------------------

class Binary {
public:
    // Keeps a pointer into the caller's bytes and no copy, so the array must outlive this object.
    explicit Binary(const QByteArray& bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.constData())), m_size(std::uint64_t(bytes.size()))
    {
    }

    // Follows the format's chain: the trailer gives the offset table, the table gives the root
    // array, the array gives references, and each reference goes back through the table to a
    // string.
    std::optional<QStringList> parse()
    {
        constexpr std::uint64_t kHeader = 8;
        constexpr std::uint64_t kTrailer = 32;
        if (m_size < kHeader + kTrailer + 1)
            return std::nullopt;
        const std::uint64_t trailer = m_size - kTrailer;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        std::uint64_t objects = 0;
        std::uint64_t top = 0;
        if (!readUInt(trailer + 8, 8, objects) || !readUInt(trailer + 16, 8, top) ||
            !readUInt(trailer + 24, 8, m_offsetTable))
            return std::nullopt;
        // Must come before the table check below, which divides by the offset size.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return std::nullopt;
        // Dividing the space instead of multiplying the count cannot overflow: 100 bytes of table
        // with 2-byte entries hold 50 objects, so a count of 51 is refused.
        if (objects == 0 || objects > m_size || top >= objects || m_offsetTable < kHeader ||
            m_offsetTable > trailer || (trailer - m_offsetTable) / m_offsetSize < objects)
            return std::nullopt;
        m_objects = objects;

        std::uint64_t offset = 0;
        if (!objectOffset(top, offset) || (m_data[offset] >> 4) != 0xA)
            return std::nullopt;
        std::uint64_t count = 0;
        std::uint64_t refs = 0;
        // lengthOf leaves refs no further than the offset table, so the subtraction cannot wrap
        // below zero.
        if (!lengthOf(offset, count, refs) || count > (m_offsetTable - refs) / m_refSize)
            return std::nullopt;
        QStringList strings;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t ref = 0;
            std::uint64_t element = 0;
            if (!readUInt(refs + i * m_refSize, m_refSize, ref) || !objectOffset(ref, element))
                return std::nullopt;
            const int type = m_data[element] >> 4;
            if (type != 0x5 && type != 0x6)
                continue; // not a string
            std::uint64_t length = 0;
            std::uint64_t start = 0;
            if (!lengthOf(element, length, start))
                return std::nullopt;
            // A type 5 string counts bytes and a type 6 string counts UTF-16 units, so a length of
            // 3 takes 3 or 6 bytes.
            const std::uint64_t byteLength = type == 0x5 ? length : length * 2;
            // The length is tested by itself first because doubling may wrap: 2 to the power 63
            // doubled is 0 and would pass the second test.
            if (length > m_offsetTable || byteLength > m_offsetTable - start)
                return std::nullopt;
            const char* text = reinterpret_cast<const char*>(m_data + start);
            if (type == 0x5) {
                strings.append(QString::fromLatin1(text, qsizetype(length)));
            } else {
                QString s(qsizetype(length), Qt::Uninitialized);
                // Units are stored high byte first and are put together bytewise, which works on
                // any host byte order and alignment.
                for (std::uint64_t k = 0; k < length; ++k)
                    s[qsizetype(k)] = QChar(char16_t((m_data[start + 2 * k] << 8) | m_data[start + 2 * k + 1]));
                strings.append(s);
            }
        }
        return strings;
    }

private:
    // Reads a big-endian number: the bytes 01 02 give 258. The range test subtracts rather than
    // adds, so a huge position cannot wrap round and pass.
    bool readUInt(std::uint64_t at, unsigned width, std::uint64_t& value) const
    {
        if (at > m_size || width > m_size - at)
            return false;
        value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | m_data[at + i];
        return true;
    }

    // Where object `ref` starts; objects lie between the header and the offset table.
    bool objectOffset(std::uint64_t ref, std::uint64_t& offset) const
    {
        if (ref >= m_objects || !readUInt(m_offsetTable + ref * m_offsetSize, m_offsetSize, offset))
            return false;
        return offset >= 8 && offset < m_offsetTable;
    }

    // The length in the marker at `offset` (the low four bits, or the integer
    // object after the marker when they are all set) and where the content starts.
    bool lengthOf(std::uint64_t offset, std::uint64_t& length, std::uint64_t& content) const
    {
        // A marker of A3 means length 3 with content in the next byte. AF 10 14 means that a
        // one-byte integer follows, so the length is 20 and the content starts three bytes after
        // the marker.
        const unsigned low = m_data[offset] & 0xF;
        if (low != 0xF) {
            length = low;
            content = offset + 1;
            return true;
        }
        if (offset + 1 >= m_offsetTable)
            return false;
        const std::uint8_t marker = m_data[offset + 1];
        // The low bits hold the width as a power of two; 0 to 3 stand for 1, 2, 4 and 8 bytes, the
        // most a 64-bit length can take.
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3)
            return false;
        const unsigned width = 1u << (marker & 0xF);
        if (!readUInt(offset + 2, width, length))
            return false;
        content = offset + 2 + width;
        return content <= m_offsetTable;
    }

    const std::uint8_t* m_data;
    std::uint64_t m_size;
    std::uint64_t m_offsetTable = 0;
    std::uint64_t m_objects = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
};

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

std::optional<QStringList> parseStringArray(const QByteArray& bytes)
{
    // The last version digit is left out of the test, so "bplist00" and "bplist01" both go to the
    // binary reader.
    if (bytes.startsWith("bplist0"))
        return Binary(bytes).parse();
    return parseXml(bytes);
}

QByteArray xmlStringArray(const QStringList& strings)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    if (strings.isEmpty()) {
        out += "<array/>\n";
    } else {
        out += "<array>\n";
        for (const QString& s : strings) {
            QString escaped;
            escaped.reserve(s.size());
            // Whole code points are needed here, since the two halves of a surrogate pair would
            // each fail isXmlCharacter and an emoji would be lost.
            for (char32_t c : s.toUcs4()) {
                if (!isXmlCharacter(c))
                    continue;
                switch (c) {
                case '&': escaped += QLatin1String("&amp;"); break;
                case '<': escaped += QLatin1String("&lt;"); break;
                case '>': escaped += QLatin1String("&gt;"); break;
                case '\r': escaped += QLatin1String("&#13;"); break; // XML readers turn a raw CR into LF
                default: escaped += QString::fromUcs4(&c, 1);
                }
            }
            out += "\t<string>" + escaped.toUtf8() + "</string>\n";
        }
        out += "</array>\n";
    }
    out += "</plist>\n";
    return out;
}

} // namespace plist
