/*
 * Decodes the two little-endian 16-bit header fields, at offsets 0 and 2.
 */
#include "catalogue/ImageHeader.h"

#include <QtEndian>

ImageHeader ImageHeader::from(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() >= kSize);
    return {qFromLittleEndian<quint16>(bytes.data()), qFromLittleEndian<quint16>(bytes.data() + 2)};
}
