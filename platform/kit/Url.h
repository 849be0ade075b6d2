#pragma once
// Asking the desktop about URL handlers and opening URLs.
#include <QUrl>

namespace kit {

// Whether the desktop has a handler registered for url's scheme: asks
// `xdg-mime query default x-scheme-handler/<scheme>` (run directly, never
// through a shell, within timeoutMs, after which it is killed). False when
// xdg-mime is missing, fails, times out or names no handler, and for schemes
// that are not plain letters, digits, '+', '-' and '.'.
constexpr int kUrlHandlerQueryTimeoutMs = 1500;
bool canOpenUrl(const QUrl& url, int timeoutMs = kUrlHandlerQueryTimeoutMs);

// Hands url to the desktop (QDesktopServices); false when that failed.
bool openUrl(const QUrl& url);

} // namespace kit
