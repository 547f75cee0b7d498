/*
 * Runs an update as a chain of fetches. start() fetches the description, and onDescription()
 * validates every entry and queues a Download for each named file. fetchNext() and onFile() then
 * fetch and hash-check the files one at a time, and install() writes them. Each step's finished
 * handler starts the next step, and every failure emits failed() and stops the chain. Nothing is
 * written unless every file arrived and matched. Only one UrlFetch lives in fetch_ at a time, and
 * next_ indexes the download being fetched.
 */
#include "updater/UpdateInstaller.h"

#include "platform/DurableFile.h"
#include "updater/InstallName.h"
#include "update/UpdateLocation.h"
#include "update/UrlFetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Permissions for a file that does not exist yet: read-write for the owner, read-only for group
// and others.
const QFile::Permissions kReadable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// Execute bits for the owner and for whoever may read the file.
QFile::Permissions withExecute(QFile::Permissions permissions)
{
    // Group and other execute bits follow their read bits. For example, ReadOwner|ReadGroup gains
    // ExeOwner and ExeGroup but not ExeOther.
    permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (permissions & QFile::ReadGroup)
        permissions |= QFile::ExeGroup;
    if (permissions & QFile::ReadOther)
        permissions |= QFile::ExeOther;
    return permissions;
}

bool isExecFlag(const QString &exec)
{
    // Any text except empty, "0", "no" or "false" marks a file executable, ignoring case and
    // surrounding spaces, so "Yes" and "1" both count.
    const QString flag = exec.trimmed().toLower();
    return !flag.isEmpty() && flag != QLatin1String("0") && flag != QLatin1String("no")
           && flag != QLatin1String("false");
}

QString fetchError(const UrlFetch &fetch)
{
    return fetch.errorText().isEmpty() ? QStringLiteral("unknown error") : fetch.errorText();
}
} // namespace

UpdateInstaller::UpdateInstaller(QString programFolder, Limits limits, QObject *parent)
    : QObject(parent), programFolder_(std::move(programFolder)), limits_(limits)
{
}

void UpdateInstaller::startFetch(const QUrl &url, std::chrono::milliseconds deadline, qint64 maxBytes,
                                 void (UpdateInstaller::*onFinished)())
{
    // The previous fetch may be the one whose signal is being handled right now.
    if (fetch_)
        fetch_->deleteLater();
    // The fetch is parented to the installer, so a fetch still running is destroyed along with it.
    fetch_ = new UrlFetch(this);
    // The member-function pointer chooses which step handles this fetch's end.
    connect(fetch_, &UrlFetch::finished, this, onFinished);
    fetch_->start(url, deadline, maxBytes);
}

void UpdateInstaller::start(const QUrl &location)
{
    if (!UpdateLocation::isAccepted(location)) {
        emit failed(QStringLiteral("The update location \"%1\" is not an https or file URL.").arg(location.toString()));
        return;
    }
    location_ = location;
    emit progress(QStringLiteral("Fetching the update description..."), 0, 0);
    startFetch(location_, limits_.descriptionDeadline, limits_.maxDescriptionBytes, &UpdateInstaller::onDescription);
}

void UpdateInstaller::onDescription()
{
    if (fetch_->result() != UrlFetch::Result::Ok) {
        emit failed(QStringLiteral("The update description can't be fetched: %1").arg(fetchError(*fetch_)));
        return;
    }
    // The bytes are kept exactly as fetched, so install() writes the same description that was
    // parsed.
    descriptionBytes_ = fetch_->data();
    const std::optional<UpdateDescription> description = UpdateDescription::parse(descriptionBytes_);
    if (!description) {
        emit failed(QStringLiteral("The update description is not a valid XML document."));
        return;
    }
    // Exactly 64 hex digits, which decode to the 32 bytes of a SHA-256 digest.
    static const QRegularExpression sha256Text(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    for (const UpdateEntry &entry : description->files()) {
        // An entry with no name is skipped, not rejected; if every entry is like this, the
        // empty-list check below fails.
        if (entry.name.isEmpty())
            continue;
        const std::optional<QString> path = installName(entry.name);
        if (!path) {
            emit failed(QStringLiteral("The file name \"%1\" leaves the program folder; nothing was installed.")
                            .arg(entry.name));
            return;
        }
        if (!sha256Text.match(entry.sha256).hasMatch()) {
            emit failed(
                QStringLiteral("The file \"%1\" carries no valid sha256; nothing was installed.").arg(entry.name));
            return;
        }
        // data stays empty until onFile fills it.
        downloads_.append({*path, QByteArray::fromHex(entry.sha256.toLatin1()), isExecFlag(entry.exec), {}});
    }
    if (downloads_.isEmpty()) {
        emit failed(QStringLiteral("The update description names no files."));
        return;
    }
    fetchNext();
}

void UpdateInstaller::fetchNext()
{
    // next_ reaching the count means every file has been fetched and has matched its hash.
    if (next_ == downloads_.size()) {
        install();
        return;
    }
    const Download &download = downloads_[next_];
    emit progress(
        QStringLiteral("Downloading %1 (%2 of %3)...").arg(download.path).arg(next_ + 1).arg(downloads_.size()), next_,
        int(downloads_.size()));
    QUrl relative;
    // A URL holding only a path, so resolving it replaces the last segment of the description's
    // URL. For example, .../up/update.xml with bin/x gives .../up/bin/x. DecodedMode takes
    // characters such as '#' literally.
    relative.setPath(download.path, QUrl::DecodedMode);
    startFetch(location_.resolved(relative), limits_.fileDeadline, limits_.maxFileBytes, &UpdateInstaller::onFile);
}

void UpdateInstaller::onFile()
{
    // next_ still points at the download whose fetch just ended.
    Download &download = downloads_[next_];
    if (fetch_->result() != UrlFetch::Result::Ok) {
        emit failed(QStringLiteral("%1 can't be downloaded: %2; nothing was installed.")
                        .arg(download.path, fetchError(*fetch_)));
        return;
    }
    download.data = fetch_->data();
    // The hashes are compared as raw digests, since sha256 was decoded from hex in onDescription.
    if (QCryptographicHash::hash(download.data, QCryptographicHash::Sha256) != download.sha256) {
        emit failed(QStringLiteral("%1 does not match its sha256; nothing was installed.").arg(download.path));
        return;
    }
    ++next_;
    fetchNext();
}

void UpdateInstaller::install()
{
    emit progress(QStringLiteral("Installing..."), int(downloads_.size()), int(downloads_.size()));
    const QDir folder(programFolder_);
    auto write = [&](const QString &relativePath, const QByteArray &data, bool executable) {
        const QString target = folder.filePath(relativePath);
        const QFileInfo old(target);
        // An existing file keeps its own permissions. For example, a file at 0644 marked as
        // executable becomes 0755.
        QFile::Permissions permissions = old.exists() ? old.permissions() : kReadable;
        if (executable)
            permissions = withExecute(permissions);
        // Set on the new file before it takes the old one's place, so an installed program is
        // never there without them.
        return QDir().mkpath(QFileInfo(target).absolutePath())
               && durable::replaceWhole(target, data, permissions) == durable::WriteResult::Written;
    };
    // Files are written in description order; the first one that can't be written stops the loop.
    for (const Download &download : downloads_) {
        if (!write(download.path, download.data, download.executable)) {
            emit failed(QStringLiteral("%1 can't be written into %2.").arg(download.path, programFolder_));
            return;
        }
    }
    // Last, so that a failure above leaves the old description and the next check offers the
    // update again.
    if (!write(QStringLiteral("update.xml"), descriptionBytes_, false)) {
        emit failed(QStringLiteral("update.xml can't be written into %1.").arg(programFolder_));
        return;
    }
    emit installed();
}
