/*
 * When an expectation fails, GoogleTest finds these overloads through the argument's namespace and
 * writes the value as short text, such as {began, ended} for a list. They are inline because more
 * than one test file includes them.
 */
#pragma once
// Readable failure messages for the Qt values these tests compare.
#include <QColor>
#include <QDebug>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(", ").toStdString() << '}'; }
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ')';
}
inline void PrintTo(const QPointF& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}
