#include "catalogue/ImageHeader.h"

#include <QtEndian>

ImageHeader ImageHeader::from(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() >= kSize);
    return {qFromLittleEndian<quint16>(bytes.data()), qFromLittleEndian<quint16>(bytes.data() + 2)};
}

QString versionText(uint16_t version)
{
    return QString::asprintf("%x.%02x", version >> 8, version & 0xFF);
}
