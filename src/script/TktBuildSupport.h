#pragma once

// Helpers the program builder's files share (see TktProgramBuilder.h).

#include "core/TextCodec.h"
#include "script/TktXMLDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace bw::script::build {

// A name as the script wrote it, for messages.
inline QString nameText(const QByteArray& name) {
    return codec::decode936(name);
}

// The first child of node named name, or null.
inline const TktXMLItem* child(const TktXMLItem& node, QByteArrayView name) {
    const int i = node.find(name);
    return i < 0 ? nullptr : node.item(i);
}

} // namespace bw::script::build
