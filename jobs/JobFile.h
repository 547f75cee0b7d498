#pragma once

#include "jobs/Job.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The job file's format version this program reads and writes ("job": 1).
constexpr int kJobFormat = 1;

// Why the job file at `path` is refused, as every refusal of the file reads.
QString jobFileRefused(const QString &path, const QString &reason);
// Why the job `name` is refused, as every refusal of a read job reads.
QString jobRefused(const QString &name, const QString &reason);

// Checks a job file's `content`; `path` names it in the refusal.
std::variant<Job, QString> jobOf(const QString &path, const QByteArray &content);

// Reads and checks the job file at `path`: the job, or the refusal naming the file and the reason.
// Nothing of a refused job is used.
std::variant<Job, QString> readJob(const QString &path);

// The job file's content, indented JSON.
QByteArray jobJson(const Job &job);

// Writes the job file whole or not at all; the refusal's text when it can't.
std::optional<QString> writeJob(const QString &path, const Job &job);
