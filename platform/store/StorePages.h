#pragma once
// Addresses on the store's hosts, always HTTPS. host is "name" or
// "name:port"; an empty host or identifier gives an empty (invalid) URL, so
// what needs the address can tell it is not configured.
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace store {

// https://HOST/app/idSTOREID?mt=8: the app's page.
QUrl appPageUrl(const QString& host, const QString& storeId);
// The review page: the app's page from system version 6 on; before it
// https://HOST/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=STOREID&type=Purple+Software&mt=8.
QUrl reviewPageUrl(const QString& host, const QString& storeId, double systemVersion);
// https://HOST/lookup?id=STOREID: the version lookup.
QUrl lookupUrl(const QString& host, const QString& storeId);

// A version such as "2.10.1": its dot-separated numbers. Nothing for an empty
// text, an empty component, or anything but ASCII digits and dots (a number
// too large for 32 bits included).
std::optional<QList<quint32>> parseVersion(const QString& text);
// -1, 0 or 1 as a is older than, the same as or newer than b, comparing the
// numbers in turn; missing trailing numbers count as 0 (1.2 equals 1.2.0).
int compareVersions(const QList<quint32>& a, const QList<quint32>& b);
// Whether candidate is a newer version than installed; false when either
// cannot be read.
bool isNewerVersion(const QString& candidate, const QString& installed);

} // namespace store
