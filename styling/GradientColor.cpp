/*
 * Holds a fixed table of gradients and turns an entry into the form a view can draw. getColors
 * parses the hexadecimal colours, pairs them with their stops through addColor and returns the
 * finished list by value, so a caller may change its copy freely. The position in the list is the
 * entry's only identity, which makes the order of the table part of its meaning.
 */
#include "styling/GradientColor.h"

namespace {

// "RRGGBB" as an opaque colour whose components are the bytes divided by 255.
QColor hex(const char* rgb)
{
    // The six digits become one number with red in the top byte: "F7174E" gives 0xF7, 0x17 and
    // 0x4E, so red is 247 / 255, about 0.97. Text that is not hexadecimal would parse as 0 and
    // come out black.
    const uint v = QByteArray(rgb).toUInt(nullptr, 16);
    return QColor::fromRgbF(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
                            float(v & 0xFF) / 255.0f, 1.0f);
}

} // namespace

// Colours and locations are matched by position, and nothing here checks that the two lists are
// equally long. Whoever adds an entry must give one location per colour, in rising order from 0 to
// 1.
void GradientColor::addColor(QList<GradientColor>& list, const QList<QColor>& colors, const QList<qreal>& locations)
{
    GradientColor entry;
    entry.setColors(colors);
    entry.setLocations(locations);
    list.append(entry);
}

// Copies the two lists into the view's type unchanged; the direction is left at its default.
kit::Gradient GradientColor::gradient() const
{
    kit::Gradient g;
    g.colors = m_colors;
    g.locations = m_locations;
    return g; // top to bottom, the gradient's default direction
}

// The trailing numbers in the table are the list indices. Inserting or removing an entry shifts
// those after it, and with them the swatches that are laid out in this order.
QList<GradientColor> GradientColor::getColors()
{
    QList<GradientColor> list;
    // Room for a few more than the table holds, so that appending does not reallocate the list.
    list.reserve(50);
    // The colour is squeezed into the middle: black fades up to pink by 0.4, peaks at 0.5 and
    // mirrors back down to black.
    addColor(list, {hex("000000"), hex("F7174E"), hex("FCAAD4"), hex("F7174E"), hex("000000")},
             {0, 0.4, 0.5, 0.6, 1}); // 0
    addColor(list, {hex("FFFFFF"), hex("BAC1FE")},
             {0, 1}); // 1
    addColor(list, {hex("FFFFFF"), hex("BCA88A")},
             {0, 1}); // 2
    addColor(list, {hex("FFEBE0"), hex("EEE4E3"), hex("F2D6E2"), hex("C18FC2"), hex("BED3CA"), hex("788C97"), hex("546183")},
             {0, 0.16, 0.31, 0.45, 0.63, 0.84, 1}); // 3
    // The same colour at 0.6 and 0.65 makes a short flat band before the last fade.
    addColor(list, {hex("204162"), hex("2FA6C6"), hex("18FCC9"), hex("11FFC9"), hex("F5709D"), hex("F5709D"), hex("6D2D52")},
             {0, 0.26, 0.38, 0.42, 0.6, 0.65, 1}); // 4
    addColor(list, {hex("77C1EC"), hex("C3DAC8"), hex("FAEF99"), hex("F5C5B1"), hex("F099B6")},
             {0, 0.25, 0.5, 0.75, 1}); // 5
    addColor(list, {hex("84A7B2"), hex("E6F1E9"), hex("FEECD9"), hex("80C2E4"), hex("D2DAEB")},
             {0, 0.24, 0.44, 0.83, 1}); // 6
    addColor(list, {hex("954C39"), hex("B25744"), hex("FFD175"), hex("B25744"), hex("954C39")},
             {0, 0.15, 0.5, 0.85, 1}); // 7
    addColor(list, {hex("949494"), hex("FFFFFF"), hex("A3A3A3"), hex("FFFFFF"), hex("949494")},
             {0, 0.18, 0.5, 0.82, 1}); // 8
    addColor(list, {hex("27003F"), hex("43016D"), hex("7A01C8"), hex("8E03EF"), hex("7A01C8"), hex("43016D"), hex("27003F")},
             {0, 0.15, 0.4, 0.5, 0.6, 0.85, 1}); // 9
    addColor(list, {hex("FFFFFF"), hex("91E8F0"), hex("0018FB"), hex("001061"), hex("52034F")},
             {0, 0.15, 0.4, 0.7, 1}); // 10
    addColor(list, {hex("7D7D7D"), hex("0D0D0D")},
             {0, 1}); // 11
    // Close stops draw thin lines here: black at 0.34, red at 0.36 and black again at 0.38 give a
    // red stripe 0.04 of the height, and 0.68 to 0.72 repeats it.
    addColor(list, {hex("000000"), hex("000000"), hex("FF3300"), hex("000000"), hex("FF3300"), hex("FFFFFF"), hex("000000"), hex("FF3300"), hex("000000"), hex("000000")},
             {0, 0.34, 0.36, 0.38, 0.42, 0.65, 0.68, 0.7, 0.72, 1}); // 12
    addColor(list, {hex("66001B"), hex("C1456A"), hex("E0B4C5"), hex("C1456A"), hex("66001B")},
             {0, 0.4, 0.5, 0.6, 1}); // 13
    addColor(list, {hex("6D2D52"), hex("F9699C"), hex("B84274"), hex("F9699C"), hex("6D2D52")},
             {0, 0.2, 0.5, 0.8, 1}); // 14
    addColor(list, {hex("872689"), hex("FF6382"), hex("C9001A")},
             {0, 0.5, 1}); // 15
    addColor(list, {hex("F99077"), hex("F51147")},
             {0, 1}); // 16
    addColor(list, {hex("56B4E6"), hex("0072A6")},
             {0, 1}); // 17
    addColor(list, {hex("FACE9F"), hex("DFDFA9"), hex("31958B")},
             {0, 0.5, 1}); // 18
    addColor(list, {hex("F1C4DF"), hex("DF97F4"), hex("6F0586")},
             {0, 0.5, 1}); // 19
    addColor(list, {hex("FBEE9B"), hex("EB8E9B")},
             {0, 1}); // 20
    // There are two hard edges. The ramp reaches F60A68 at 0.6 and jumps to FAD6E5, which stays
    // flat up to 0.7; there it jumps to F7126D, flat to the end. The order of the two colours at
    // an equal stop decides which side each one is on.
    addColor(list, {hex("FDEDEF"), hex("FBD5D5"), hex("F60A68"), hex("FAD6E5"), hex("FAD6E5"), hex("F7126D"), hex("F7126D")},
             {0, 0.5, 0.6, 0.6, 0.7, 0.7, 1}); // 21
    addColor(list, {hex("FFDEE7"), hex("F2AFC0")},
             {0, 1}); // 22
    addColor(list, {hex("F2E6D5"), hex("F2E6D5"), hex("CEDCC0"), hex("F78C96"), hex("F78C96")},
             {0, 0.1, 0.5, 0.9, 1}); // 23
    addColor(list, {hex("F6F8F8"), hex("C7FFC7"), hex("FAC6E5"), hex("C7FFC7"), hex("F6F8F8")},
             {0, 0.25, 0.5, 0.75, 1}); // 24
    addColor(list, {hex("FFFFFF"), hex("FFFFFF"), hex("00B0F9"), hex("2420BD"), hex("32FF4F"), hex("FFFFFF"), hex("FFFFFF")},
             {0, 0.1, 0.3, 0.5, 0.7, 0.9, 1}); // 25
    addColor(list, {hex("FDECC3"), hex("F9C852"), hex("A40C0B"), hex("3A0000")},
             {0, 0.2, 0.7, 1}); // 26
    addColor(list, {hex("F99077"), hex("11F587")},
             {0, 1}); // 27
    addColor(list, {hex("F74EFC"), hex("2629B5")},
             {0, 1}); // 28
    addColor(list, {hex("FFFF3E"), hex("FF63FF")},
             {0, 1}); // 29
    addColor(list, {hex("FDFDFE"), hex("B9BF74"), hex("FD1F34")},
             {0, 0.5, 1}); // 30
    addColor(list, {hex("89C797"), hex("FFF59B"), hex("F09C76"), hex("ED9EBE"), hex("8F82BA"), hex("7FCCF1")},
             {0, 0.2, 0.4, 0.6, 0.8, 1}); // 31
    addColor(list, {hex("5D6CDD"), hex("9BC6FD"), hex("D9FFFF"), hex("9BC6FD"), hex("5D6CDD")},
             {0, 0.28, 0.5, 0.72, 1}); // 32
    addColor(list, {hex("8F9595"), hex("ADB3B3"), hex("EBEDED"), hex("ADB3B3"), hex("8F9595")},
             {0, 0.2, 0.5, 0.8, 1}); // 33
    addColor(list, {hex("005B4A"), hex("401FA4"), hex("0EE6CE"), hex("401FA4"), hex("005B4A")},
             {0, 0.3, 0.5, 0.7, 1}); // 34
    // Eleven stops mirrored around 0.5, in colours as well as locations, so a change on one side
    // needs its twin on the other.
    addColor(list, {hex("7C3E4D"), hex("98584C"), hex("AD5E3F"), hex("E8AB68"), hex("FFEEA1"), hex("FFF5C7"), hex("FFEEA1"), hex("E8AB68"), hex("AD5E3F"), hex("98584C"), hex("7C3E4D")},
             {0, 0.25, 0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.75, 1}); // 35
    addColor(list, {hex("000C2C"), hex("0046C2"), hex("B3E0FF"), hex("F0CF80"), hex("DB9449"), hex("985E1E")},
             {0, 0.28, 0.52, 0.55, 0.75, 1}); // 36
    addColor(list, {hex("9B1A48"), hex("F5F696"), hex("370061")},
             {0, 0.5, 1}); // 37
    // The pair at 0.5 cuts straight from the light BAC3D3 to the dark 173E5F.
    addColor(list, {hex("AEB6BC"), hex("FCFDFE"), hex("BAC3D3"), hex("173E5F"), hex("45BFD0"), hex("1D5E8B")},
             {0, 0.25, 0.5, 0.5, 0.75, 1}); // 38
    addColor(list, {hex("29B2DE"), hex("EC6941")},
             {0, 1}); // 39
    // Equal colours at both ends of each half leave no fade at all, just two flat halves that meet
    // at 0.5.
    addColor(list, {hex("E0F3FA"), hex("E0F3FA"), hex("B6DFFD"), hex("B6DFFD")},
             {0, 0.5, 0.5, 1}); // 40
    addColor(list, {hex("274861"), hex("31A4F7"), hex("D4E4FF"), hex("C3D5B4"), hex("6DA000")},
             {0, 0.25, 0.5, 0.5, 1}); // 41
    return list;
}
