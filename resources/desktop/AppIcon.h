#pragma once
// The application's identity on the desktop: the id its desktop entry, its
// metainfo and its window class share, and its icon at every rendered size.
#include <QIcon>
#include <QString>

namespace desktop {

// The reverse-DNS id, "org.sunvale.Sunvale".
QString applicationId();
// The icon compiled into the app, with every PNG size (16 to 512 pixels): the
// same pictures the install puts in the icon theme.
QIcon applicationIcon();

} // namespace desktop
