#pragma once

#include <QDate>
#include <QString>

// How far each day's records file was shipped to one database: the byte after the last line it
// holds. Files are only appended to, so what lies before a mark is shipped. A mark lost or behind
// only ships lines again, which the database keeps once.
class ShippingMarks {
public:
    // The marks of one records folder for the database `target` names: each database its own.
    ShippingMarks(const QString &recordsFolder, const QString &target);

    qint64 of(QDate day) const;
    // While a Hold is held. False when it couldn't be kept: the lines are shipped again next time.
    bool set(QDate day, qint64 shipped) const;

    // Held while a program ships from the folder, so programs ship one after another and no mark
    // goes back.
    class Hold {
    public:
        explicit Hold(const ShippingMarks &marks);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        int fd_;
    };

private:
    QString folder_;
};
