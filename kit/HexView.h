#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>
#include <QFont>

class QAction;

// A read-only hex dump: an offset column, sixteen bytes a row in hexadecimal and as characters,
// a mouse or keyboard selection, a "Copy Selection" context menu, a per-byte tooltip and a
// highlight of the bytes that differ from a reference. It never copies the bytes it shows and
// paints only the rows on screen, so buffers of hundreds of megabytes open at once.
class HexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int bytesPerRow = 16;

    explicit HexView(QWidget *parent = nullptr);

    // Shows bytes that the caller keeps alive and unchanged until the next setData, clear or the
    // view's end. With a reference, the bytes that differ from it at the same offset are
    // highlighted, and so are those beyond its end; without one nothing is highlighted.
    void setData(const unsigned char *data, qint64 size, const unsigned char *reference = nullptr,
                 qint64 referenceSize = 0);
    // Shares the arrays, reading them only, so they are never detached or copied.
    void setData(const QByteArray &data, const QByteArray &reference = {});
    void clear();
    qint64 dataSize() const { return size_; }

    // The selected range, inclusive and in address order; a single byte after a plain click and at
    // the start. Both are −1 while there is no data.
    qint64 selectionFirst() const;
    qint64 selectionLast() const;
    void setSelection(qint64 anchor, qint64 current);

    bool differs(qint64 offset) const;
    QColor byteTextColor(qint64 offset) const;
    QColor byteBackground(qint64 offset) const;

    void setToolTipFormat(const QString &format) { toolTipFormat_ = format; }
    QString toolTipFormat() const { return toolTipFormat_; }
    void setToolTipFont(const QFont &font) { toolTipFont_ = font; }
    QFont toolTipFont() const { return toolTipFont_; }
    void setUnprintableChar(QChar c);
    // The tooltip of the byte at the offset as plain text; empty outside the data.
    QString toolTipText(qint64 offset) const;

    qint64 rowCount() const;
    qint64 firstVisibleRow() const { return firstRow_; }
    int visibleRowCount() const;
    void scrollToOffset(qint64 offset);
    // The byte under a viewport position, or −1.
    qint64 offsetAt(const QPoint &position) const;
    // Where the byte's hexadecimal digits are drawn in the viewport, while its row is on screen.
    QRect byteRect(qint64 offset) const;

    QAction *copySelectionAction() const { return copyAction_; }

    // Wide enough for the offsets, all sixteen bytes of a row and their characters.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void selectionChanged(qint64 first, qint64 last);
    // Sent before the context menu opens, so the owner knows which view the copy comes from.
    void contextMenuOpening();
    void copySelectionRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    unsigned char byteAt(qint64 offset) const { return data_[offset]; }
    void updateMetrics();
    int offsetDigits() const { return offsetDigits_; }
    int charWidth() const { return charWidth_; }
    int lineHeight() const { return lineHeight_; }
    int hexColumnX(int column) const;
    int charColumnX(int column) const;
    int contentWidth() const;
    qint64 nearestOffset(const QPoint &position) const;
    void setFirstRow(qint64 row);
    void updateScrollBars();
    void moveCursorTo(qint64 offset, bool extend);
    void paintRow(QPainter &painter, qint64 row, int y);

    const unsigned char *data_ = nullptr;
    qint64 size_ = 0;
    const unsigned char *reference_ = nullptr;
    qint64 referenceSize_ = 0;
    QByteArray heldData_;
    QByteArray heldReference_;

    qint64 firstRow_ = 0;
    qint64 anchor_ = 0;
    qint64 cursor_ = 0;
    bool selecting_ = false;
    bool settingScrollBar_ = false;

    // Measured once per font or data change; painting asks for them for every byte.
    int offsetDigits_ = 8;
    int charWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;

    QString toolTipFormat_;
    QFont toolTipFont_;
    QChar unprintable_ = u'.';
    QAction *copyAction_ = nullptr;
};
