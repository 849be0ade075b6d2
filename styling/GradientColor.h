#pragma once
// The palette of 42 gradients caption text can be filled with: each entry the
// colours and stop locations a gradient fill takes as they are, running from
// the top edge (first stop) to the bottom edge (last stop) of what it fills.
// Two equal neighbouring locations make a hard edge between two colours.
#include "platform/kit/View.h"

#include <QColor>
#include <QList>

class GradientColor
{
public:
    const QList<QColor>& colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors) { m_colors = colors; }
    const QList<qreal>& locations() const { return m_locations; }
    void setLocations(const QList<qreal>& locations) { m_locations = locations; }

    // The entry as a view gradient (top to bottom).
    kit::Gradient gradient() const;

    bool operator==(const GradientColor& other) const
    {
        return m_colors == other.m_colors && m_locations == other.m_locations;
    }

    // The 42 entries in palette order, built afresh on every call.
    static QList<GradientColor> getColors();
    // Appends an entry of `colors` at `locations` to `list`.
    static void addColor(QList<GradientColor>& list, const QList<QColor>& colors, const QList<qreal>& locations);

private:
    QList<QColor> m_colors;
    QList<qreal> m_locations;
};
