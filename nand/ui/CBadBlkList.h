#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QPlainTextEdit;

// The bad block list: the count and one bad block number a line, read-only.
class CBadBlkList : public QDialog {
    Q_OBJECT
public:
    explicit CBadBlkList(QWidget *parent = nullptr);

    // Fills the list and shows it modally; returns when it is closed.
    void showList(int32_t count, const std::vector<int32_t> &blocks);
    QString listText() const;

private:
    QPlainTextEdit *list_;
};
