#pragma once
// Reading and writing the one kind of property list the app stores: an array of
// strings. Reads both the XML form and the binary form ("bplist00"); writes the
// XML form.
#include <QByteArray>
#include <QStringList>

#include <optional>

namespace plist {

// The strings of a property list whose root is an array, in order; entries of
// the array that are not strings are left out. Anything else (another root
// type, a malformed or truncated document, an empty input) gives nullopt.
std::optional<QStringList> parseStringArray(const QByteArray& bytes);

// An XML property list whose root is an array of `strings`. Characters that XML
// 1.0 cannot carry (most control characters) are dropped.
QByteArray xmlStringArray(const QStringList& strings);

} // namespace plist
