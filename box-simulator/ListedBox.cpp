/*
 * Copies the listed boxes into the caller's fixed-size records and reads an asked serial back,
 * both kept within the record's serial field.
 */
#include "box-simulator/ListedBox.h"

#include <QByteArray>

#include <cstring>

int fillBoxList(const std::vector<ListedBox> &boxes, QuellinkBox *out, int capacity)
{
    const int count = int(boxes.size());
    // A null list gets nothing written but still gets the count, so a caller can ask how many
    // boxes there are first.
    for (int i = 0; out && i < capacity && i < count; ++i) {
        out[i] = QuellinkBox{};
        // qstrncpy always ends the text with a zero, so a text too long for its field is cut
        // short.
        qstrncpy(out[i].serial, boxes[size_t(i)].serial.toUtf8().constData(), sizeof out[i].serial);
        qstrncpy(out[i].location, boxes[size_t(i)].location.toUtf8().constData(), sizeof out[i].location);
    }
    return count;
}

QString serialAsked(const char *serial)
{
    // strnlen stops at the field size, so the read never goes past what a serial can hold.
    return serial ? QString::fromUtf8(serial, qsizetype(strnlen(serial, sizeof QuellinkBox::serial))) : QString();
}
