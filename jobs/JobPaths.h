#pragma once

#include <QString>

#include <optional>

// A job folder is copied whole to every line PC, so a job names its files relative to its folder
// and never outside it. Why `path` (as the job writes it) can't be one of them, if it can't.
std::optional<QString> jobPathRefusal(const QString &path);

// Where a path the job names lies: inside `folder`, the job file's folder.
QString jobPathIn(const QString &folder, const QString &path);
