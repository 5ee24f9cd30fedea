#pragma once

#include <QDateTime>
#include <QString>

// The name of a live recording's file: the date, the time and the route, so
// that recordings sort by when they were made and say what they show.
namespace RecordingName {

// "KirevoVoz4-2026-12-20_08-15-03-系統123.webm"; without a route the part
// after the time is left out. Characters a file name cannot hold become "_".
QString fileName(const QDateTime &when, const QString &route, const QString &suffix);

// The n-th name (n from 2) for a recording whose name is taken:
// "…-系統123-2.webm".
QString numbered(const QString &path, int n);

} // namespace RecordingName
