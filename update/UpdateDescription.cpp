/*
 * Parses an update description with pugixml, keeping the parsed tree in a shared pointer so that
 * copies share it. files() lists every file element found by XPath, and listsAtLeast binds the
 * name as an XPath variable.
 */
#include "update/UpdateDescription.h"

#include "update/VersionOrder.h"

#include <pugixml.hpp>

namespace {
QString attribute(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}
} // namespace

std::optional<UpdateDescription> UpdateDescription::parse(const QByteArray &xml)
{
    auto document = std::make_shared<pugi::xml_document>();
    // A parse failure yields nullopt, so a returned description always holds a document.
    if (!document->load_buffer(xml.constData(), size_t(xml.size())))
        return std::nullopt;
    UpdateDescription description;
    description.document_ = std::move(document);
    return description;
}

QList<UpdateEntry> UpdateDescription::files() const
{
    QList<UpdateEntry> entries;
    for (const pugi::xpath_node &hit : document_->select_nodes("//file")) {
        const pugi::xml_node node = hit.node();
        if (node.type() != pugi::node_element)
            continue;
        entries.append(
            {attribute(node, "name"), attribute(node, "version"), attribute(node, "exec"), attribute(node, "sha256")});
    }
    return entries;
}

bool UpdateDescription::listsAtLeast(const QString &name, const QString &version) const
{
    pugi::xpath_variable_set variables;
    variables.set("name", name.toUtf8().constData());
    const pugi::xpath_query query("//file[@name = $name]", &variables);
    for (const pugi::xpath_node &hit : query.evaluate_node_set(*document_)) {
        // Any single matching element that is not older is enough, even when the same name appears
        // more than once.
        if (compareVersions(attribute(hit.node(), "version"), version) >= 0)
            return true;
    }
    return false;
}
