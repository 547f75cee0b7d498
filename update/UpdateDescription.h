#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
}

// One `file` element of an update description; a missing attribute reads as empty text.
struct UpdateEntry {
    QString name;
    QString version;
    QString exec;
    QString sha256;
};

// A parsed update description (remote or local "update.xml").
class UpdateDescription {
public:
    // Empty when the bytes are not a well-formed XML document.
    static std::optional<UpdateDescription> parse(const QByteArray &xml);

    // Every `file` element anywhere in the document, in document order.
    QList<UpdateEntry> files() const;
    // Whether a `file` element has exactly this name and a version not older than `version`.
    // Both values reach the query only as bound variables, never as query text.
    bool listsAtLeast(const QString &name, const QString &version) const;

private:
    std::shared_ptr<const pugi::xml_document> document_;
};
